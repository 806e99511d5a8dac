#pragma once

#include "report/graphics.h"
#include "report/printable.h"

#include <QStringList>

#include <functional>

namespace korvel {

// The parameters of one wrap: the element's width in pixels, its zoom and a
// way to measure a text's width in pixels at zoom 100.
struct TKRWrapOptions
{
    int width = 0;
    int zoom = 100;
    bool autoSize = false;
    bool wordWrap = true;
    // Stop after this many lines (0: all of them).
    int maxLines = 0;
    std::function<int(const QString &)> textWidth;
};

// Breaks texts into output lines: pieces at carriage returns (a line feed
// alone counts as one too), words ending in a space or hyphen, cut where a
// word is wider than the element.
QStringList WrapTextLines(const QStringList &texts, const TKRWrapOptions &options);

// Base of the text elements: wrapping, stretching over pages and printing
// line by line.
class TKRCustomLabel : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Widecaption READ Widecaption WRITE SetWidecaption)
    Q_PROPERTY(korvel::TDataEnums::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AlignToBand READ AlignToBand WRITE SetAlignToBand)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool AutoStretch READ AutoStretch WRITE SetAutoStretch)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(korvel::TFont *Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(korvel::TKREnums::TBiDiMode BiDiMode READ BiDiMode WRITE SetBiDiMode)
    Q_PROPERTY(bool ParentBiDiMode READ ParentBiDiMode WRITE SetParentBiDiMode)
    Q_PROPERTY(korvel::TKREnums::TExportType ExportAs READ ExportAs WRITE SetExportAs)
    Q_CLASSINFO("default:Color", "-16777211")

public:
    using TKRLabelOnPrintEvent = std::function<void(QObject *sender, QString &value)>;

    TKRCustomLabel(Component *owner, QWidget *parent);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString Widecaption() const { return m_wideCaption; }
    void SetWidecaption(const QString &caption) { m_wideCaption = caption; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool AutoStretch() const { return m_autoStretch; }
    void SetAutoStretch(bool on) { m_autoStretch = on; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    TFont *Font() const { return m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool on);
    // With ParentBiDiMode the element reads and aligns as its parent does
    // (the band, which follows the application's direction); choosing a mode
    // of its own ends that.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return m_parentBiDiMode; }
    void SetParentBiDiMode(bool on);
    TExportType ExportAs() const { return m_exportAs; }
    void SetExportAs(TExportType type) { m_exportAs = type; }
    void SetAlignment(TAlignment alignment) override;

    TKRLabelOnPrintEvent OnPrint;

    // Rebuilds the output lines (and the size, with AutoSize).
    virtual void WrapText();
    // True for elements whose text is one caption (labels, field texts of
    // plain fields, expressions, system values); false for memos.
    virtual bool IsCaptionBased() const { return true; }
    QStringList OutputLines() const { return m_lines; }
    QString PrintText() const { return m_printText; }
    int NextLine = 0;

    void BeginElementRun(TCustomKorvelRep *report) override;
    void PrintAt(double offsetX, double offsetY) override;
    // Progress is a line placed.
    bool PrintNextPart(double offsetX, double offsetY) override;
    void EndElementRun() override;
    int MeasuredHeight() override;
    void ParentFontChanged() override;

    QList<DefinedProperty> definedProperties() override;
    void loaded() override;

protected:
    // The texts to wrap: the print text while printing, else the caption.
    virtual QStringList SourceTexts() const;
    // Called at each print before wrapping: the text this kind prints now.
    virtual void PreparePrintText() {}
    void SetPrintText(const QString &text) { m_printText = text; }
    void PaintContent(QPainter &painter) override;
    void GeometryChanged() override;
    bool m_printingMemoLines = false;

private:
    void WrapTextUpTo(int maxLines);
    int ZoomedTextWidth(const QString &text) const;
    int ZoomedTextWidth(const QFont &font, const QString &text) const;
    int FrameAllowance() const;

    QString m_caption;
    QString m_wideCaption;
    QString m_printText;
    QString m_lastName;
    QStringList m_lines;
    TFont *m_font;
    bool m_autoSize = true;
    bool m_autoStretch = false;
    bool m_wordWrap = true;
    bool m_parentFont = true;
    bool m_applyingFont = false;
    bool m_resizing = false;
    TBiDiMode m_biDiMode = bdLeftToRight;
    bool m_parentBiDiMode = true;
    TExportType m_exportAs = exptText;
    int m_loadedFontSize = 0;
};

// Fixed text.
class TKRLabel : public TKRCustomLabel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRLabel(Component *owner = nullptr, QWidget *parent = nullptr);
    void BeginElementRun(TCustomKorvelRep *report) override;
};

// Several lines of fixed text.
class TKRMemo : public TKRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    Q_INVOKABLE explicit TKRMemo(Component *owner = nullptr, QWidget *parent = nullptr);
    QStringList Lines() const { return m_memoLines; }
    void SetLines(const QStringList &lines);
    bool IsCaptionBased() const override { return false; }
    bool StretchesWithContent() const override { return true; }
    void BeginElementRun(TCustomKorvelRep *report) override;
    void EndElementRun() override;

protected:
    QStringList SourceTexts() const override;

private:
    QStringList m_memoLines;
};

} // namespace korvel
