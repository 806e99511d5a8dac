#pragma once

#include "report/graphics.h"
#include "report/printable.h"

#include <QPointer>
#include <QStringList>
#include <QTextDocument>

namespace korvel {

class TKRExportFilter;
class TKRPrinter;

class TDataSet;
class TField;

// Formatted text held as RTF in a QTextDocument, printed from the next
// character position into the element and continued on the next page when
// the band cannot grow far enough.
class TKRCustomRichText : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDataEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(korvel::TFont *Font READ Font)

public:
    TKRCustomRichText(Component *owner, QWidget *parent);

    bool AutoStretch() const { return m_autoStretch; }
    void SetAutoStretch(bool on) { m_autoStretch = on; }
    TFont *Font() const { return m_font; }
    QTextDocument &Document() { return m_document; }
    int NextCharacter = 0;

    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    int MeasuredHeight() override;
    bool StretchesWithContent() const override { return true; }
    // Progress is a character placed or the text finished: a line taller
    // than the page may grow the band without placing anything.
    bool PrintNextPart(double offsetX, double offsetY) override;

protected:
    // Fills the document with what to print now.
    virtual void LoadContent() {}
    void PaintContent(QPainter &painter) override;
    void ApplyDefaultFont();

    QTextDocument m_document;

private:
    // Hands the printed part [top, bottom) (device pixels of the document
    // layout) to the filter as a picture named after the element, "_" and
    // a running number.
    void ExportRenderedPart(TKRExportFilter &filter, TKRPrinter &printer, double x, double y, double w, double top,
                            double bottom);

    TFont *m_font;
    bool m_autoStretch = false;
    int m_exportedParts = 0;
};

// Rich text of its own lines (RTF), or of another rich text element.
class TKRRichText : public TKRCustomRichText
{
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(korvel::TKRRichText *ParentRichEdit READ ParentRichEdit WRITE SetParentRichEdit)

public:
    Q_INVOKABLE explicit TKRRichText(Component *owner = nullptr, QWidget *parent = nullptr);
    // The RTF text, one list line per text line.
    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    TKRRichText *ParentRichEdit() const { return m_parent; }
    void SetParentRichEdit(TKRRichText *other);
    QByteArray Rtf() const;
    void SetRtf(const QByteArray &rtf);

protected:
    void LoadContent() override;

private:
    QPointer<TKRRichText> m_parent;
};

// Rich text from a field.
class TKRDBRichText : public TKRCustomRichText
{
    Q_OBJECT
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    Q_INVOKABLE explicit TKRDBRichText(Component *owner = nullptr, QWidget *parent = nullptr);
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &field) { m_dataField = field; update(); }

    void BeginElementRun(TCustomKorvelRep *report) override;
    void EndElementRun() override;

protected:
    void LoadContent() override;

private:
    QPointer<TDataSet> m_dataSet;
    QString m_dataField;
    QPointer<TField> m_field;
};

} // namespace korvel
