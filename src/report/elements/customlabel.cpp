/*
 * Wraps texts into output lines and prints them for the text elements. WrapTextLines breaks texts
 * into lines by carriage returns, words and the element's width. TKRCustomLabel rebuilds its lines
 * whenever the caption, font, size, alignment or wrap flags change, and with AutoSize also resizes
 * itself to the widest line. PrintAt prepares the text, lets OnPrint replace it for this print
 * only, and draws lines from NextLine down to the element's bottom, growing the band with
 * AutoStretch while the page has room. The lines that do not fit wait for the next PrintNextPart
 * call. TKRLabel prints its caption, while TKRMemo prints its Lines and shows its object name when
 * it has none.
 */
#include "report/elements/customlabel.h"
#include "report/exportshapes.h"

#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "platform/textmeasure.h"
#include "report/band.h"
#include "report/report.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace korvel {

namespace {
// Rounds half away from zero, as the classic MulDiv does.
int mulDiv(int value, int numerator, int denominator)
{
    // A zero denominator yields 0 instead of dividing.
    if (denominator == 0)
        return 0;
    const long long p = (long long)value * numerator;
    const long long half = std::abs((long long)denominator) / 2;
    // Integer division truncates toward zero, so adding or subtracting half first rounds halves
    // outward: mulDiv(7, 1, 2) gives 8 / 2 = 4 and mulDiv(-7, 1, 2) gives -8 / 2 = -4.
    return int(p >= 0 ? (p + half) / denominator : (p - half) / denominator);
}

// Example: "a\r\nb\nc" becomes "a\rb\rc" and then ["a", "b", "c"]. An empty text gives one empty
// piece.
QStringList splitPieces(const QString &text)
{
    // Most texts are one piece: no copy, no replacing, no splitting.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return {text};
    QString t = text;
    // Texts from this platform's databases often break lines with a line
    // feed alone; treat it as the carriage return it stands for.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

// Each space or hyphen stays at the end of its word, so the words joined again give back the
// piece: "well-known fact" gives ["well-", "known ", "fact"]. An empty piece gives no words.
QStringList splitWords(const QString &piece)
{
    QStringList words;
    QString word;
    for (QChar c : piece) {
        word += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Words up to this length are measured whole; longer ones (a field value
// without spaces can run to megabytes) are probed by growing prefixes, so a
// wrap costs time in proportion to what fits, not to the word's length.
constexpr qsizetype ProbedWordLength = 64;

// The longest prefix length of word for which fits holds, given that fits
// holds for shorter prefixes whenever it holds for a longer one.
qsizetype longestFittingPrefix(const QString &word, const std::function<bool(qsizetype)> &fits)
{
    // Invariant: fits holds for good (0 is taken as fitting), and bad either fails or lies past
    // the end of the word.
    qsizetype good = 0;
    qsizetype bad = word.size() + 1;
    // Probes 16, 32, 64 and so on, so the cost grows with the length that fits. For a
    // 1000-character word fitting up to 100, the probes 16, 32 and 64 pass and 128 fails, leaving
    // the bisection between 64 and 128.
    for (qsizetype k = 16;; k *= 2) {
        // Once the doubling reaches the word's length, the whole word is tried once; a word
        // shorter than 16 goes straight here.
        if (k >= word.size()) {
            if (fits(word.size()))
                return word.size();
            bad = word.size();
            break;
        }
        if (!fits(k)) {
            bad = k;
            break;
        }
        good = k;
    }
    // Halves the gap until good and bad are adjacent. The result is 0 when not even one character
    // fits.
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}
} // namespace

QStringList WrapTextLines(const QStringList &texts, const TKRWrapOptions &o)
{
    QStringList out;
    // textWidth measures at zoom 100, and the result is scaled with rounding: 120 pixels at zoom
    // 150 gives 180. Without textWidth every width is 0, so everything fits.
    auto width = [&o](const QString &s) { return mulDiv(o.textWidth ? o.textWidth(s) : 0, o.zoom, 100); };
    // The longest start of word strictly narrower than the element.
    auto cutToFit = [&](const QString &word) {
        // The comparison is strict: a text exactly as wide as the element does not fit.
        return word.left(longestFittingPrefix(word, [&](qsizetype k) { return width(word.left(k)) < o.width; }));
    };
    // Whether line followed by word stays narrower than the element.
    auto fitsAfter = [&](const QString &line, const QString &word) {
        // Short words are measured whole with the line. A long word fits only if the longest
        // fitting prefix is the whole word, which gives the same answer without measuring every
        // character.
        if (word.size() <= ProbedWordLength)
            return width(line + word) < o.width;
        return longestFittingPrefix(word, [&](qsizetype k) { return width(line + word.left(k)) < o.width; })
               == word.size();
    };
    for (const QString &text : texts) {
        for (const QString &piece : splitPieces(text)) {
            // AutoSize does no wrapping: each piece is one line, and WrapTextUpTo then widens the
            // element to the widest line.
            if (o.autoSize) {
                out.append(piece);
                continue;
            }
            // Most field values fit on one line. Widths grow with every
            // character added (an advance outweighs any kerning), so when the
            // whole piece fits, each word-by-word step below would fit too and
            // the piece would come out as one line: one measure instead of
            // one per word.
            if (width(piece) < o.width) {
                out.append(piece);
                // The limit is checked after each append, so the early return trims the list to
                // exactly maxLines.
                if (o.maxLines > 0 && out.size() >= o.maxLines)
                    return out.mid(0, o.maxLines);
                continue;
            }
            QString line;
            bool emitted = false;
            bool stopped = false;
            for (const QString &word : splitWords(piece)) {
                if (o.maxLines > 0 && out.size() >= o.maxLines)
                    break;
                if (fitsAfter(line, word)) {
                    line += word;
                    continue;
                }
                // A word too wide for an empty line is cut to its fitting start and the rest of
                // the word is dropped. Without wordWrap the piece ends after this one line.
                if (line.isEmpty()) {
                    out.append(cutToFit(word));
                    emitted = true;
                    if (!o.wordWrap) {
                        stopped = true;
                        break;
                    }
                    continue;
                }
                // The line is full, so it is emitted. Without wordWrap only the first line of each
                // piece is kept.
                out.append(line);
                emitted = true;
                line.clear();
                if (!o.wordWrap) {
                    stopped = true;
                    break;
                }
                // A word that cannot fit even on a fresh line is cut, its rest is dropped, and the
                // line stays empty for the next word.
                if (!fitsAfter(QString(), word)) {
                    out.append(cutToFit(word));
                    continue;
                }
                line = word;
            }
            // emitted is false when nothing was output for the piece, so a piece with no words,
            // such as an empty one at width 0, still gives one empty line.
            if (!stopped && (!line.isEmpty() || !emitted))
                out.append(line);
            if (o.maxLines > 0 && out.size() >= o.maxLines)
                return out.mid(0, o.maxLines);
        }
    }
    return out;
}

// --- TKRCustomLabel -----------------------------------------------------------------------------

TKRCustomLabel::TKRCustomLabel(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_font(new TFont(this))
{
    // A font change not made by ParentFontChanged means the element now has its own font, so
    // ParentFont switches off. The m_applyingFont flag tells the two apart.
    m_font->Changed = [this] {
        if (!m_applyingFont)
            m_parentFont = false;
        WrapText();
        update();
    };
    // The caption follows the object name only while it is empty or still equal to the previous
    // name: renaming Label1 to Label2 changes a caption that read "Label1" but leaves one the user
    // changed.
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        if (m_caption.isEmpty() || m_caption == m_lastName)
            SetCaption(name);
        m_lastName = name;
    });
    ParentFontChanged();
}

void TKRCustomLabel::SetCaption(const QString &caption)
{
    m_caption = caption;
    WrapText();
    update();
}

void TKRCustomLabel::SetAutoSize(bool on)
{
    m_autoSize = on;
    WrapText();
    update();
}

void TKRCustomLabel::SetWordWrap(bool on)
{
    m_wordWrap = on;
    WrapText();
    update();
}

void TKRCustomLabel::SetAlignment(TAlignment alignment)
{
    // Alignment decides where an AutoSize element keeps its edge, so the text is wrapped and
    // placed again.
    TKRPrintable::SetAlignment(alignment);
    WrapText();
}

void TKRCustomLabel::SetParentFont(bool on)
{
    m_parentFont = on;
    // Switching on copies the parent's font now; switching off keeps the current font as the
    // element's own.
    if (on)
        ParentFontChanged();
}

void TKRCustomLabel::ParentFontChanged()
{
    if (!m_parentFont || !m_font)
        return;
    const TFont *source = nullptr;
    // The parent band's font is used first, then the report's; any other parent leaves the font
    // unchanged.
    if (auto *band = qobject_cast<TKRCustomBand *>(parentWidget()))
        source = band->Font();
    else if (auto *report = qobject_cast<TCustomKorvelRep *>(parentWidget()))
        source = report->Font();
    if (!source)
        return;
    m_applyingFont = true;
    m_font->Assign(*source);
    m_applyingFont = false;
}

void TKRCustomLabel::GeometryChanged()
{
    // SetBounds inside WrapTextUpTo lands here with m_resizing set; skipping avoids wrapping again
    // from its own resize.
    if (!m_resizing)
        WrapText();
}

int TKRCustomLabel::FrameAllowance() const
{
    // A negative frame width counts as 1 pixel. A 2-pixel frame drawn on both the left and right
    // allows 4 pixels.
    const int w = Frame()->Width() < 0 ? 1 : Frame()->Width();
    return (Frame()->DrawLeft() ? w : 0) + (Frame()->DrawRight() ? w : 0);
}

int TKRCustomLabel::ZoomedTextWidth(const QString &text) const
{
    return ZoomedTextWidth(m_font->toQFont(), text);
}

int TKRCustomLabel::ZoomedTextWidth(const QFont &font, const QString &text) const
{
    // The report's measurement is used when there is one; otherwise the width is rounded and given
    // one extra pixel.
    if (TCustomKorvelRep *r = ParentReport())
        return r->TextWidthOf(font, text);
    return int(std::nearbyint(TextMeasure::width(font, text))) + 1;
}

QStringList TKRCustomLabel::SourceTexts() const
{
    return {Printing() ? m_printText : m_caption};
}

void TKRCustomLabel::WrapText()
{
    WrapTextUpTo(0);
}

void TKRCustomLabel::WrapTextUpTo(int maxLines)
{
    // m_resizing keeps a resize made by this method from starting another wrap.
    if (m_resizing || !m_font)
        return;
    TKRWrapOptions o;
    o.maxLines = maxLines;
    o.width = width();
    o.zoom = Zoom();
    o.autoSize = m_autoSize;
    o.wordWrap = m_wordWrap;
    // One font for the whole wrap: building it is dearer than measuring a word.
    const QFont font = m_font->toQFont();
    // The font is captured by value, so every measure in this wrap uses the same one.
    o.textWidth = [this, font](const QString &s) { return ZoomedTextWidth(font, s); };
    m_lines = WrapTextLines(SourceTexts(), o);

    TCustomKorvelRep *report = ParentReport();
    // Without a parent report only the lines are rebuilt; the geometry stays unchanged.
    if (!report)
        return;
    // Each element is at least one zoomed line tall plus one pixel: text height 14 at zoom 200
    // gives 29.
    const int minHeight = mulDiv(report->TextHeightOf(font), Zoom(), 100) + 1;
    QRect g = geometry();
    if (m_autoSize) {
        int widest = 0;
        for (const QString &line : m_lines)
            widest = std::max(widest, mulDiv(ZoomedTextWidth(font, line), Zoom(), 100));
        // Example: a right-justified element at x 100 and 80 wide shrinking to 50 moves to x 130,
        // keeping its right edge at 180. Centred, it moves to x 115.
        const int newWidth = widest + FrameAllowance();
        int left = g.x();
        if (Alignment() == taRightJustify)
            left = g.x() + g.width() - newWidth;          // keeps the right edge
        else if (Alignment() == taCenter)
            left = g.x() + (g.width() - newWidth) / 2;    // keeps the centre
        g = QRect(left, g.y(), newWidth, g.height());
        if (g.height() < minHeight)
            g.setHeight(minHeight);
    }
    // Caption-based elements are never shorter than one line, even without AutoSize; memos can be.
    if (IsCaptionBased() && g.height() < minHeight)
        g.setHeight(minHeight);
    if (g != geometry()) {
        // The flag stops the GeometryChanged call caused by SetBounds from wrapping again.
        m_resizing = true;
        SetBounds(g.x(), g.y(), g.width(), g.height());
        m_resizing = false;
    }
}

void TKRCustomLabel::BeginElementRun(TCustomKorvelRep *report)
{
    TKRPrintable::BeginElementRun(report);
    // Every run starts printing at the first line.
    NextLine = 0;
}

void TKRCustomLabel::EndElementRun()
{
    TKRPrintable::EndElementRun();
    // With the print text cleared, the wrap shows the caption again.
    m_printText.clear();
    WrapText();
}

TBiDiMode TKRCustomLabel::BiDiMode() const
{
    // Without ParentBiDiMode the element's own mode is used. Otherwise the mode comes from the
    // parent's layout direction, or the application's when there is no parent.
    if (!m_parentBiDiMode)
        return m_biDiMode;
    const QWidget *parent = parentWidget();
    const Qt::LayoutDirection direction = parent ? parent->layoutDirection() : QGuiApplication::layoutDirection();
    return direction == Qt::RightToLeft ? bdRightToLeft : bdLeftToRight;
}

void TKRCustomLabel::SetBiDiMode(TBiDiMode mode)
{
    m_biDiMode = mode;
    m_parentBiDiMode = false;
    update();
}

void TKRCustomLabel::SetParentBiDiMode(bool on)
{
    m_parentBiDiMode = on;
    // The parent's direction is stored, so switching ParentBiDiMode off later keeps it as the
    // element's own mode.
    if (on)
        m_biDiMode = BiDiMode();
    update();
}

bool TKRCustomLabel::PrintNextPart(double offsetX, double offsetY)
{
    const int lineBefore = NextLine;
    PrintAt(offsetX, offsetY);
    // True when this call placed at least one line; false when none fit.
    return NextLine != lineBefore;
}

void TKRCustomLabel::PrintAt(double offsetX, double offsetY)
{
    TCustomKorvelRep *report = RunReport();
    TKRPrinter *printer = Printer();
    if (!report || !printer)
        return;
    const bool exporting = report->Exporting() && report->ExportFilter();
    TKRExportFilter *filter = report->ExportFilter();
    // Working out the text may begin a page (NEWPAGE in an expression, an
    // OnPrint handler), and the page it began has a canvas of its own: the
    // one before is gone. So the canvas is taken once the text is known.
    QPainter *canvas = nullptr;
    bool finalPass = false;
    auto takeCanvas = [&] {
        canvas = printer->PageCanvas();
        finalPass = report->FinalPass() && canvas;
    };

    CurrentElementName() = objectName();
    PreparePrintText();
    takeCanvas();

    QFont font = m_font->toQFont();
    // Line height in native units is the pixel height divided by the printer's dots per unit, or 0
    // when that resolution is unknown. Device metrics are used only when the canvas's resolution
    // differs from TextMeasure::Dpi.
    auto lineHeight = [&]() {
        const double dotsY = double(printer->DotsPerUnitY());
        if (dotsY <= 0)
            return 0.0;
        // The page canvas has the reference resolution: its line height is
        // the one measured once per font.
        const double px = canvas && canvas->device()->logicalDpiY() != TextMeasure::Dpi
                              ? QFontMetricsF(font, canvas->device()).height()
                              : TextMeasure::height(font);
        return px / dotsY;
    };
    double h = lineHeight();

    // OnPrint may replace the text for this print only; the saved text is restored at the end.
    const QString savedText = m_printText;
    bool textReplaced = false;
    if (OnPrint && report->EventsEnabled()) {
        QString value = m_printText;
        OnPrint(this, value);
        // The handler may begin a page or change the font, so the canvas, font and line height are
        // taken again.
        takeCanvas();
        font = m_font->toQFont();
        h = lineHeight();
        if (value != m_printText) {
            m_printText = value;
            textReplaced = true;
        }
    }

    // Without AutoStretch the lines below the element's height never print,
    // so a field value of megabytes is wrapped only as far as it shows.
    const double heightBefore = Size()->Native(TKRPrintableSize::iHeight);
    if (m_autoStretch || h <= 0)
        WrapText();
    else
        WrapTextUpTo(int(std::min(heightBefore / h + 2, 1e6)));
    TKRPrintableSize *size = Size();
    double x = size->Native(TKRPrintableSize::iLeft) + offsetX;
    const double top = size->Native(TKRPrintableSize::iTop) + offsetY;
    const double w = size->Native(TKRPrintableSize::iWidth);
    const double H = size->Native(TKRPrintableSize::iHeight);
    double y = top;
    const QColor background = ToQColor(Color());
    const bool opaque = !Transparent();

    // A white background is not exported as a rectangle, though the canvas still fills it.
    if (exporting && opaque && Color() != clWhite)
        ExportRectangle(*filter,
                        QRect(QPoint(printer->DeviceX(x), printer->DeviceY(y)),
                              QPoint(printer->DeviceX(x + w) - 1, printer->DeviceY(y + H) - 1)),
                        background);
    if (finalPass && opaque)
        canvas->fillRect(QRect(QPoint(printer->DeviceX(x), printer->DeviceY(y)),
                               QPoint(printer->DeviceX(x + w) - 1, printer->DeviceY(y + H) - 1)),
                         background);

    // Example: a frame 2 wide shifts the text by round(2 / 72 * 254) = 7. Negative widths count as
    // 0.
    const double frameShift = std::nearbyint(std::max(Frame()->Width(), 0) / 72.0 * 254.0);
    if (Frame()->DrawTop())
        y += frameShift;
    if (Frame()->DrawLeft())
        x += frameShift;

    quint16 align = TextAlign::Left;
    double anchor = x;
    // Right and centre anchors are taken from the unshifted left edge, so only left-aligned text
    // moves by the left frame.
    if (Alignment() == taRightJustify) {
        align = TextAlign::Right;
        anchor = size->Native(TKRPrintableSize::iLeft) + offsetX + w;
    } else if (Alignment() == taCenter) {
        align = TextAlign::Center;
        anchor = size->Native(TKRPrintableSize::iLeft) + offsetX + w / 2;
    }

    // A finished element starts again at its first line; an unfinished one goes on where the last
    // page stopped.
    if (Finished)
        NextLine = 0;
    // The bottom of the element, with one unit of tolerance.
    double limit = top + H + 1;
    double grown = 0;
    TKRCustomBand *band = ParentBand();
    if (finalPass) {
        canvas->setFont(font);
        canvas->setPen(m_font->qcolor());
        canvas->setBackgroundMode(Qt::TransparentMode);
        if (BiDiMode() != bdLeftToRight)
            canvas->setLayoutDirection(Qt::RightToLeft);
    }
    while (NextLine < m_lines.size()) {
        // When the next line would cross the limit, the band grows by one line only with
        // AutoStretch and only if the report's remaining space holds that line, the band's height
        // and its expansion so far. The new strip is filled with the background. Otherwise
        // printing stops, and the rest waits for the next PrintNextPart.
        if (y + h > limit) {
            const double bandHeight = band ? band->Size()->Native(TKRBandSize::iHeight) : 0;
            const double expansion = band ? band->Expansion : 0;
            if (m_autoStretch && band && report->RemainingSpace() >= std::nearbyint(h + bandHeight + expansion)) {
                band->Expansion += h;
                if (finalPass && opaque)
                    canvas->fillRect(QRect(QPoint(printer->DeviceX(x), printer->DeviceY(limit - 1)),
                                           QPoint(printer->DeviceX(size->Native(TKRPrintableSize::iLeft) + offsetX + w) - 1,
                                                  printer->DeviceY(limit - 1 + h) - 1)),
                                     background);
                limit += h;
                grown += h;
            } else {
                break;
            }
        }
        const QString &line = m_lines.at(NextLine);
        if (finalPass)
            drawAlignedText(*canvas, QPointF(printer->DeviceX(anchor), printer->DeviceY(y)), align | TextAlign::Top,
                            line);
        if (exporting) {
            // TextOut carries the background; the filter asks the report for the ink.
            report->Run().exportTextColour = m_font->qcolor();
            filter->TextOut(font, background, anchor, y, int(Alignment()), line);
        }
        y += h;
        ++NextLine;
    }
    // Without AutoStretch the element counts as finished even if lines are left, and those lines
    // never print.
    Finished = NextLine >= m_lines.size() || !m_autoStretch;
    if (finalPass) {
        canvas->setClipping(false);
        canvas->setLayoutDirection(Qt::LeftToRight);
    }
    if ((finalPass || exporting) && Frame()->AnyFrame())
        PrintFrame(size->Native(TKRPrintableSize::iLeft) + offsetX, top, w, H + grown);

    // Restores the text the handler replaced and wraps again, so the output lines match it once
    // more.
    if (textReplaced) {
        m_printText = savedText;
        WrapText();
    }
}

int TKRCustomLabel::MeasuredHeight()
{
    // The height is the number of lines times the zoomed text height: 3 lines of height 14 at zoom
    // 100 give 42. It is 0 without a parent report.
    WrapText();
    const int lineHeight = ParentReport() ? mulDiv(ParentReport()->TextHeightOf(m_font->toQFont()), Zoom(), 100) : 0;
    return int(m_lines.size()) * lineHeight;
}

void TKRCustomLabel::PaintContent(QPainter &painter)
{
    if (!Transparent())
        painter.fillRect(rect(), ToQColor(Color()));
    QFont font = m_font->toQFont();
    // On screen the point size scales with the zoom: size 10 at zoom 150 gives 15, and never less
    // than 1.
    font.setPointSizeF(std::max(1.0, std::nearbyint(m_font->Size() * Zoom() / 100.0)));
    painter.setFont(font);
    painter.setPen(m_font->qcolor());
    const double lineHeight = QFontMetricsF(font, painter.device()).height();
    quint16 align = TextAlign::Left | TextAlign::Top;
    double anchor = 0;
    if (Alignment() == taRightJustify) {
        align = TextAlign::Right | TextAlign::Top;
        anchor = width();
    } else if (Alignment() == taCenter) {
        align = TextAlign::Center | TextAlign::Top;
        anchor = width() / 2.0;
    }
    double y = 0;
    for (const QString &line : m_lines) {
        drawAlignedText(painter, QPointF(anchor, y), align, line);
        y += lineHeight;
    }
}

QList<DefinedProperty> TKRCustomLabel::definedProperties()
{
    DefinedProperty fontSize;
    fontSize.name = QStringLiteral("FontSize");
    // The stored FontSize is the font's size. On reading, the value is held in m_loadedFontSize
    // until loaded() applies it.
    fontSize.write = [this] { return QVariant(m_font->Size()); };
    fontSize.read = [this](const QVariant &v) { m_loadedFontSize = v.toInt(); };
    return TKRPrintable::definedProperties() << fontSize;
}

void TKRCustomLabel::loaded()
{
    TKRPrintable::loaded();
    // Only a positive loaded size is applied. It is reset afterwards, so a later load starts
    // fresh.
    if (m_loadedFontSize > 0) {
        const bool parent = m_parentFont;
        m_font->SetSize(m_loadedFontSize);
        m_parentFont = parent && m_font->Size() == m_loadedFontSize ? m_parentFont : m_parentFont;
    }
    m_loadedFontSize = 0;
    WrapText();
}

// --- TKRLabel ----------------------------------------------------------------------------------------

TKRLabel::TKRLabel(Component *owner, QWidget *parent) : TKRCustomLabel(owner, parent) {}

void TKRLabel::BeginElementRun(TCustomKorvelRep *report)
{
    TKRCustomLabel::BeginElementRun(report);
    // A label prints its caption throughout the run.
    SetPrintText(Caption());
}

// --- TKRMemo -----------------------------------------------------------------------------------------

TKRMemo::TKRMemo(Component *owner, QWidget *parent) : TKRCustomLabel(owner, parent)
{
    // Memos keep their designed size instead of fitting their text.
    SetAutoSize(false);
}

void TKRMemo::SetLines(const QStringList &lines)
{
    m_memoLines = lines;
    WrapText();
    update();
}

QStringList TKRMemo::SourceTexts() const
{
    // The designer shows the object name when there are no lines; while printing, no lines print
    // nothing.
    if (m_memoLines.isEmpty() && !Printing())
        return {objectName()};
    return m_memoLines;
}

void TKRMemo::BeginElementRun(TCustomKorvelRep *report)
{
    TKRCustomLabel::BeginElementRun(report);
    // The memo's print text stays empty because SourceTexts reads its Lines.
    SetPrintText(QString());
}

void TKRMemo::EndElementRun()
{
    TKRCustomLabel::EndElementRun();
    // After the run the caption returns to the object name.
    SetCaption(objectName());
}

} // namespace korvel
