#pragma once

#include "platform/component.h"
#include "report/reportenums.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPen>

#include <functional>

namespace korvel {

// A colour value as a QColor: system colours map to the usual light theme.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);

// Font, pen and brush are nested persistent objects: report files write them
// as "Font.Name = 'Arial'" and so on. Each tells its holder about a change
// through Changed, so the holder can repaint or re-wrap.
class TFont : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(korvel::TKREnums::TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(korvel::TKREnums::TFontStyles Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Charset", "1")
    Q_CLASSINFO("default:Pitch", "fpDefault")

public:
    // Font heights are pixels of the 96-dpi reference device.
    static constexpr int PixelsPerInch = 96;

    explicit TFont(QObject *parent = nullptr);

    int Charset() const { return m_charset; }
    void SetCharset(int charset);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Height() const { return m_height; }
    void SetHeight(int height);
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch);
    // Points; negative heights (character height) and positive (cell height)
    // both read as a positive size.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);

    void Assign(const TFont &other);
    bool SameAs(const TFont &other) const;
    // The font in points, as the 96-dpi reference device measures it.
    QFont toQFont() const;
    QColor qcolor() const { return ToQColor(m_color); }

    std::function<void()> Changed;

private:
    void notify();

    int m_charset = 1;
    TColor m_color = clWindowText;
    int m_height = -13;
    QString m_name = QStringLiteral("Arial");
    TFontPitch m_pitch = TFontPitch::fpDefault;
    TFontStyles m_style;
    int m_updating = 0;
    mutable QFont m_qfont;
    mutable bool m_qfontValid = false;
};

class TPen : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(korvel::TKREnums::TPenMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(korvel::TKREnums::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_CLASSINFO("default:Color", "0")
    Q_CLASSINFO("default:Mode", "pmCopy")
    Q_CLASSINFO("default:Style", "psSolid")
    Q_CLASSINFO("default:Width", "1")

public:
    explicit TPen(QObject *parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TPenMode Mode() const { return m_mode; }
    void SetMode(TPenMode mode);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    int Width() const { return m_width; }
    void SetWidth(int width);

    void Assign(const TPen &other);
    // widthInPixels: the width to draw with (the caller scales it).
    QPen toQPen(qreal widthInPixels) const;

    std::function<void()> Changed;

private:
    void notify() { if (Changed) Changed(); }

    TColor m_color = clBlack;
    TPenMode m_mode = TPenMode::pmCopy;
    TPenStyle m_style = TPenStyle::psSolid;
    int m_width = 1;
};

class TBrush : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(korvel::TKREnums::TBrushStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Color", "16777215")
    Q_CLASSINFO("default:Style", "bsSolid")

public:
    explicit TBrush(QObject *parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style);

    void Assign(const TBrush &other);
    QBrush toQBrush() const;

    std::function<void()> Changed;

private:
    void notify() { if (Changed) Changed(); }

    TColor m_color = clWhite;
    TBrushStyle m_style = TBrushStyle::bsSolid;
};

Qt::PenStyle ToQtPenStyle(TPenStyle style);

} // namespace korvel
