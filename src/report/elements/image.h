#pragma once

#include "platform/component.h"
#include "report/printable.h"

#include <QImage>
#include <QPointer>

namespace korvel {

class TDataSet;
class TField;

// A picture as report files carry it: the defined property "Data" holds the
// graphic's class name (one length byte, then the name), a 32-bit size and
// the graphic's own file bytes.
class TPicture : public QObject, public Persistent
{
    Q_OBJECT
public:
    explicit TPicture(QObject *parent = nullptr) : QObject(parent) {}

    QImage Image() const { return m_image; }
    void SetImage(const QImage &image);
    bool IsEmpty() const { return m_image.isNull(); }
    // The stored form and back; false (picture unchanged) for bytes that
    // hold no readable picture.
    QByteArray ToData() const;
    bool LoadFromData(const QByteArray &data);
    // Raw picture file bytes (BMP, PNG, JPEG ...), as a blob field holds them.
    bool LoadFromBytes(const QByteArray &bytes);

    QList<DefinedProperty> definedProperties() override;
    std::function<void()> Changed;

private:
    QImage m_image;
};

// The picture as a Windows bitmap file preceded by its 32-bit size, the form
// stored pictures and design backgrounds share; empty for no picture.
QByteArray SizedBitmapBytes(const QImage &image);

// Draws image into target (device pixels): stretched, or at its natural size
// (dotsPerPixelX/Y: device pixels per picture pixel), clipped, optionally centred.
void DrawPicture(QPainter &painter, const QImage &image, const QRect &target, bool stretch, bool center,
                 double dotsPerPixelX, double dotsPerPixelY);

// A fixed picture.
class TKRImage : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(korvel::TPicture *Picture READ Picture)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")

public:
    Q_INVOKABLE explicit TKRImage(Component *owner = nullptr, QWidget *parent = nullptr);

    TPicture *Picture() const { return m_picture; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on) { m_center = on; update(); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on) { m_stretch = on; update(); }

    void PrintAt(double offsetX, double offsetY) override;
    bool DescribeForExport(TKRDocumentGraphic &graphic) const override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    void PictureChanged();

    TPicture *m_picture;
    bool m_autoSize = false;
    bool m_center = false;
    bool m_stretch = false;
};

// A picture from a blob field.
class TKRDBImage : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_CLASSINFO("default:Center", "True")
    Q_CLASSINFO("default:Stretch", "False")

public:
    Q_INVOKABLE explicit TKRDBImage(Component *owner = nullptr, QWidget *parent = nullptr);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &field) { m_dataField = field; update(); }
    bool Center() const { return m_center; }
    void SetCenter(bool on) { m_center = on; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on) { m_stretch = on; }

    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    void EndElementRun() override;
    int MeasuredHeight() override;
    bool StretchesWithContent() const override { return true; }
    bool DescribeForExport(TKRDocumentGraphic &graphic) const override;
    // The picture of the current record (null when none).
    QImage CurrentImage() const;

protected:
    void PaintContent(QPainter &painter) override;

private:
    QPointer<TDataSet> m_dataSet;
    QString m_dataField;
    QPointer<TField> m_field;
    bool m_center = true;
    bool m_stretch = false;
};

} // namespace korvel
