/*
 * Builds a PDF file from the text, shapes and pictures an export run sends. TKRPDFDocumentFilter
 * turns each call into a TPDFItemRec, and WriteItem files it into the current page's text or
 * graphics bytes as PDF content operators, with y counted up from the page's bottom. A page break
 * closes the page, which joins both parts into one content stream and moves it to an unnamed
 * scratch file. Finish then writes the catalogue, page, font, info and procset objects and their
 * cross-reference table through TKRExportFile. Colour, font and line-width lines are cached across
 * pages, and the text encoding is one process-wide setting read through TKRPDFFilter.
 */
#include "output/export/pdffilter.h"

#include "output/export/exportfile.h"

#include "output/export/pdfencode.h"
#include "output/export/pdffontmetrics.h"
#include "output/krerror.h"
#include "platform/formatsettings.h"
#include "platform/safefile.h"
#include "platform/textmeasure.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace korvel {

namespace {

// There are 72 points per inch and 25.4 millimetres per inch.
constexpr double PointsPerMillimetre = 2.8346456692913385826;

TKRTextEncoding &pdfEncodingSetting()
{
    // One setting is shared by every PDF filter component and document filter in the process.
    static TKRTextEncoding encoding = TKRTextEncoding::ASCIIEncoding;
    return encoding;
}

long long trunc(long double v)
{
    // Truncates toward zero, so -3.7 becomes -3 rather than -4.
    return static_cast<long long>(v); // toward zero
}

QString fmt(const char *format, double v)
{
    return QString::asprintf(format, v);
}

// Six curve numbers formatted " %6.1f" each, surrounding blanks removed.
QString curve(double a, double b, double c, double d, double e, double f)
{
    QString s;
    for (double v : {a, b, c, d, e, f})
        s += QString::asprintf(" %6.1f", v);
    // Only the outer blanks go. For example, 12.34 and 5 give "12.3    5.0", and PDF readers skip
    // the inner padding.
    return s.trimmed();
}

int shapeCodeOf(int shapeType)
{
    using namespace shapetype;
    // Maps the shape ordinal to the code AddShapeLines switches on; the ordinals of the two
    // straight lines and of the two diagonals are swapped. An unknown ordinal gets code 4, which
    // draws nothing.
    switch (shapeType) {
    case krsRectangle: return 0;
    case krsCircle: return 1;
    case krsHorLine: return 2;
    case krsVertLine: return 3;
    case krsRoundRect: return 4;
    case krsTopAndBottom: return 5;
    case krsRightAndLeft: return 6;
    case krsRightDiagonal: return 7;
    case krsLeftDiagonal: return 8;
    default: return 4;
    }
}

int printerDotsPerInch()
{
    QPrinter printer(QPrinter::HighResolution);
    const int dpi = printer.resolution();
    // A printer that reports no resolution is taken as 600 dpi.
    return dpi > 0 ? dpi : 600;
}

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The picture is painted over white, so parts it does not cover come out white instead of
    // undefined.
    image.fill(Qt::white);
    return image;
}

} // namespace

// --- TKRPAbstractExportFilter ---------------------------------------------

TKRPAbstractExportFilter::TKRPAbstractExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

QString TKRPAbstractExportFilter::GetDescription() const { return QString(); }
QString TKRPAbstractExportFilter::GetExtension() const { return QString(); }
QString TKRPAbstractExportFilter::GetFilterName() const { return QStringLiteral("KRAbstract"); }

void TKRPAbstractExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRExportFilter::Start(paperWidth, paperLength, font);
    // The base records paper and font first, then the output named by FileName is opened.
    OpenOutput(FileName);
}

void TKRPAbstractExportFilter::Finish()
{
    TKRExportFilter::Finish();
}

void TKRPAbstractExportFilter::OpenOutput(const QString &) {}
void TKRPAbstractExportFilter::CloseOutput() {}

void TKRPAbstractExportFilter::ProcessPage()
{
    m_pageProcessed = true;
    // Marks the page as handled before handing it to WritePage, whose version here writes nothing.
    WritePage();
}

void TKRPAbstractExportFilter::WritePage() {}

// --- TKRPDFDocumentFilter -------------------------------------------------

TKRPDFDocumentFilter::TKRPDFDocumentFilter(const QString &fileName) : TKRPAbstractExportFilter(fileName) {}

TKRPDFDocumentFilter::~TKRPDFDocumentFilter() = default;

QString TKRPDFDocumentFilter::GetDescription() const { return QStringLiteral("PDF document filter"); }
QString TKRPDFDocumentFilter::GetExtension() const { return QStringLiteral("PDF"); }
QString TKRPDFDocumentFilter::GetFilterName() const { return QStringLiteral("PDF document"); }

void TKRPDFDocumentFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    // This calls TKRExportFilter::Start, past the direct base, so OpenOutput is not called; the
    // whole file is written by Finish.
    TKRExportFilter::Start(paperWidth, paperLength, font);
    // Only used when no report tells the page size.
    m_startWidth = paperWidth;
    m_startLength = paperLength;
}

void TKRPDFDocumentFilter::NewPage()
{
    // The first call only clears the flag. Pages begin lazily with their first item, so a leading
    // NewPage yields no empty page.
    if (m_firstPage) {
        m_firstPage = false;
        return;
    }
    if (!m_pageBegun)
        BeginPage();
    // Later calls send a page-break item, which closes the current page and begins the next one.
    TPDFItemRec item;
    item.kind = TPDFItemRec::PageBreak;
    WriteItem(item);
}

// Does nothing: a page closes only at the next page break or in Finish.
void TKRPDFDocumentFilter::EndPage() {}

void TKRPDFDocumentFilter::BeginPage()
{
    // The pixel factors are re-read from the owner's page producer at each page. With the default
    // 96/254, one pixel is 254/960 mm, which is 0.75 points.
    m_device = documentPageOf(Owner);
    m_mmPerPixelX = 1.0 / (double(m_device.dotsX) * 10.0);
    m_mmPerPixelY = 1.0 / (double(m_device.dotsY) * 10.0);
    m_ptPerPixelX = m_mmPerPixelX * PointsPerMillimetre;
    m_ptPerPixelY = m_mmPerPixelY * PointsPerMillimetre;

    // The page producer's positions already count from the paper's top
    // edge, top margin included, as the x positions count from its left
    // edge: adding the margin again (less a fixed adjustment) put every
    // item (top margin - 20 pt) too low, so a label sheet printed from the
    // PDF missed its labels and with no margin the first line fell off.
    const TKRExportPageGeometry geometry = documentGeometryOf(Owner, m_startWidth, m_startLength);

    // The process-wide encoding is read at each page begin, and with it the encoded line break and
    // whether lines can be appended as raw bytes.
    m_encoding = TKRPDFFilter::ProcessTextEncoding();
    m_lineBreak = encodeText(QStringLiteral("\r\n"), m_encoding);
    // UTF-16 changes every byte and UTF-7 is stateful: only these encode an
    // ASCII line as itself and a line in parts as the whole line.
    m_plainBytes = m_encoding == TKRTextEncoding::ASCIIEncoding || m_encoding == TKRTextEncoding::DefaultEncoding
                   || m_encoding == TKRTextEncoding::UTF8Encoding;
    Page page;
    // Paper sizes are in tenths of a millimetre. For example, 2100 becomes 2100 * 0.1 * 2.8346,
    // which is about 595.28 points.
    page.width = std::nearbyint(geometry.paperWidth) * 0.1 * PointsPerMillimetre;
    page.height = std::nearbyint(geometry.paperLength) * 0.1 * PointsPerMillimetre;
    m_pages.append(page);
    m_pageBegun = true;
    m_pageClosed = false;
}

void TKRPDFDocumentFilter::ClosePage()
{
    // Closing with no page, or closing twice, does nothing; BeginPage clears m_pageClosed for the
    // next page.
    if (m_pages.isEmpty() || m_pageClosed)
        return;
    Page &page = CurrentPage();
    // ET ends the text object that PageContent opens with BT in front of these text lines.
    AddLine(page.text, QLatin1StringView("ET"));
    m_pageClosed = true;
    page.content = PageContent(page, TKRPDFFilter::ProcessTextEncoding());
    page.contentSize = page.content.size();
    page.encoded = true;
    if (!m_contentFile) {
        // Without a name, so that a killed export leaves nothing behind.
        m_contentFile = openScratchFile();
    }
    if (m_contentFile) {
        // Appends at the file's end. The offset and size let StoredContent read this page back in
        // Finish. If the write falls short, the content stays in page.content.
        const qint64 at = m_contentFile->size();
        if (m_contentFile->seek(at) && m_contentFile->write(page.content) == page.content.size()) {
            page.contentOffset = at;
            page.content = QByteArray();
        }
    }
    // Assigned, not cleared: a cleared array keeps its capacity, and a long
    // report would hold that of every page until the end.
    page.text = QByteArray();
    page.graphics = QByteArray();
}

void TKRPDFDocumentFilter::TextOut(const QFont &font, const QColor &, double x, double y, int alignment,
                                   const QString &text)
{
    if (!m_pageBegun)
        BeginPage();
    // Right alignment (1) moves the start left by the whole text width, and centring (2) by half
    // of it; any other value is left aligned. For example, a 100-pixel text right-aligned at 500
    // starts at 400.
    int px = m_device.deviceX(x);
    const int py = m_device.deviceY(y);
    if (alignment == 1)
        px -= documentTextWidth(font, text);
    else if (alignment == 2)
        px -= documentTextWidth(font, text) / 2;

    TPDFItemRec item;
    item.kind = TPDFItemRec::Text;
    item.fontSize = documentFontSize(font);
    item.x = px * (long double)m_ptPerPixelX;
    // The font size in points is added to the top position, so the text's baseline lies one font
    // size below it.
    item.y = item.fontSize + py * (long double)m_ptPerPixelY;
    item.text = text;
    item.fontName = font.family();
    item.bold = font.bold();
    item.italic = font.italic();
    // The colour comes from the owner's report; the colour argument is not used.
    item.fillColour = documentTextColour(Owner);
    WriteItem(item);
}

void TKRPDFDocumentFilter::AcceptGraphic(QObject *element, double x, double y)
{
    // Elements of an unknown kind are dropped before any page is begun.
    const TKRDocumentGraphic g = readDocumentGraphic(element);
    if (g.kind == TKRDocumentGraphic::Other)
        return;
    if (!m_pageBegun)
        BeginPage();
    if (g.kind != TKRDocumentGraphic::Shape) {
        AddPicture(g, x, y);
        return;
    }
    TPDFItemRec item;
    item.kind = TPDFItemRec::Shape;
    // Shape positions are multiplied as device pixels directly, unlike TextOut's x and y, which
    // pass through deviceX and deviceY.
    item.x = (long double)x * m_ptPerPixelX;
    item.y = (long double)y * m_ptPerPixelY;
    item.shapeCode = shapeCodeOf(g.shapeType);
    item.lineWidth = g.penWidth * m_ptPerPixelX;
    item.strokeColour = g.penColour;
    item.fillColour = g.brushColour;
    item.width = g.width * m_ptPerPixelX;
    item.height = g.height * m_ptPerPixelX;
    // The first item is filled with the brush colour unless the brush is clear, in which case it
    // is already an outline in the pen colour. A visible pen then adds a second item as an
    // outline.
    item.filled = !g.brushClear;
    WriteItem(item);
    if (!g.penClear) {
        item.filled = false;
        WriteItem(item);
    }
}

void TKRPDFDocumentFilter::AddPicture(const TKRDocumentGraphic &g, double x, double y)
{
    QImage bitmap;
    double hScale = 1, vScale = 1;
    bool scalesSet = false;
    double elementWidth = g.width;
    double elementHeight = g.height;

    if (g.kind == TKRDocumentGraphic::Image) {
        const QImage &picture = g.picture;
        // With the natural-size tag, the picture keeps its own pixels and the scales carry the
        // element size. For example, a 200 by 100 picture in a 100 by 100 element gives hScale 0.5
        // and vScale 1.
        if (g.tag == TKRDocumentGraphic::NaturalSizeTag) {
            if (picture.isNull() || g.width <= 0 || g.height <= 0)
                return;
            bitmap = picture;
            hScale = double(g.width) / picture.width();
            vScale = double(g.height) / picture.height();
            scalesSet = true;
        } else {
            if (g.width <= 0 || g.height <= 0)
                return;
            // Otherwise the picture is painted onto a white bitmap of the element's size, either
            // stretched or unscaled at its top-left corner; an empty picture leaves a white
            // bitmap.
            bitmap = whiteImage(g.width, g.height);
            QPainter painter(&bitmap);
            if (!picture.isNull()) {
                if (g.stretch)
                    painter.drawImage(QRect(0, 0, g.width, g.height), picture);
                else
                    painter.drawImage(0, 0, picture);
            }
            if (!g.stretch && g.tag == 12345) {
                // With tag 12345 and no stretch, both scales become TextMeasure::Dpi over the
                // printer's dpi, and the placement height shrinks by that ratio. At a ratio of
                // 0.16, a 300-pixel element is placed 48 high.
                hScale = vScale = double(TextMeasure::Dpi) / printerDotsPerInch();
                scalesSet = true;
                elementHeight = std::nearbyint(g.height * hScale);
            }
        }
    } else {
        // A field picture is dropped when it is unbound, empty or of zero size.
        if (!g.hasField || g.picture.isNull() || g.width <= 0 || g.height <= 0)
            return;
        const QImage &picture = g.picture;
        if (g.stretch) {
            bitmap = picture;
        } else {
            const double a = double(picture.width()) / g.width;
            const double b = double(picture.height()) / g.height;
            // The axis with the larger picture-to-element ratio fills the element, and the other
            // is centred. A 400 by 200 picture in a 100 by 100 element gives a = 4 and b = 2, so h
            // = 50 and y moves down 25.
            if (a < b) {
                const int w = int(std::nearbyint(picture.width() / b));
                x += (g.width - w) / 2;
                elementWidth = w;
            } else {
                const int h = int(std::nearbyint(picture.height() / a));
                y += (g.height - h) / 2;
                elementHeight = h;
            }
            // The whole picture, scaled to the fitted size: drawn at its own
            // size it would be cut to the element's top-left corner.
            if (elementWidth <= 0 || elementHeight <= 0)
                return;
            bitmap = picture.scaled(int(elementWidth), int(elementHeight), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
        }
    }
    // Catches a bitmap that is still empty after scaling or painting.
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return;

    TPDFItemRec item;
    item.kind = TPDFItemRec::Image;
    item.x = (long double)x * m_ptPerPixelX;
    // PDF places an image by its bottom-left corner, so y is moved to the picture's bottom before
    // WriteItem flips it against the page height.
    item.y = ((long double)y + elementHeight) * m_ptPerPixelY;
    item.width = bitmap.width() * m_ptPerPixelX;
    item.height = bitmap.height() * m_ptPerPixelX;
    item.pixelWidth = bitmap.width();
    item.pixelHeight = bitmap.height();
    if (!scalesSet) {
        // Without preset scales, the scales stretch the bitmap to the element's size, so a bitmap
        // already of that size gets 1 and 1.
        hScale = elementWidth / bitmap.width();
        vScale = elementHeight / bitmap.height();
    }
    item.horizontalScale = hScale;
    item.verticalScale = vScale;
    // The bytes are packed RGB, then LZW-compressed, then base-85 text. The filter list names the
    // decoders in the order a reader applies them, base-85 first.
    item.imageData = pdfAscii85Encode(pdfLzwEncode(pdfRgbBytes(bitmap)));
    item.imageFilters = QStringLiteral("/ASCII85Decode /LZWDecode");
    WriteItem(item);
}

QString TKRPDFDocumentFilter::EscapeText(const QString &text)
{
    // Most texts need no escape: they are returned as they are, uncopied.
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and parentheses are special inside a PDF string, and the euro sign is written
        // as the octal escape \200 (byte 128).
        if (u == '\\' || u == '(' || u == ')' || u == 0x20AC) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '(': out += QLatin1String("\\("); break;
        case ')': out += QLatin1String("\\)"); break;
        case 0x20AC: out += QLatin1String("\\200"); break;
        default: out += c;
        }
    }
    return out;
}

void TKRPDFDocumentFilter::AddLine(QByteArray &bytes, const QString &line) const
{
    bytes += encodeText(line, m_encoding);
    bytes += m_lineBreak;
}

void TKRPDFDocumentFilter::AddLine(QByteArray &bytes, QLatin1StringView line) const
{
    // For a plain-byte encoding the Latin-1 bytes are appended directly, with no detour through
    // QString.
    if (m_plainBytes)
        bytes.append(line.data(), line.size());
    else
        bytes += encodeText(QString(line), m_encoding);
    bytes += m_lineBreak;
}

// The colour operator line, formatted once per colour.
QByteArray TKRPDFDocumentFilter::ColourLine(const QColor &colour, bool fill)
{
    // The fill flag takes the lowest bit, so one colour gets separate cached lines for filling
    // (rg) and stroking (RG).
    const quint64 key = (quint64(colour.rgba()) << 1) | (fill ? 1 : 0);
    if (const auto it = m_colourLines.constFind(key); it != m_colourLines.cend())
        return it.value();
    QByteArray line;
    AddLine(line, ColourText(colour) + (fill ? QLatin1String(" rg") : QLatin1String(" RG")));
    m_colourLines.insert(key, line);
    return line;
}

namespace {

// Appends the decimal digits of v, as QString::number writes them.
void appendNumber(QByteArray &bytes, long long v)
{
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Subtracting from zero in unsigned arithmetic gives the magnitude even for the most negative
    // long long.
    unsigned long long u = negative ? 0ull - (unsigned long long)v : (unsigned long long)v;
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        bytes.append('-');
    while (n)
        bytes.append(digits[--n]);
}

} // namespace

// The three lines of a text item: colour, font, position and text.
void TKRPDFDocumentFilter::AddTextLines(const TPDFItemRec &item, long double Y)
{
    QByteArray &bytes = CurrentPage().text;
    bytes += ColourLine(item.fillColour, true);
    const int index = FontIndex(item);
    // The font line is rebuilt only when the index or size changes. Index 3 at size 10 gives "/F03
    // 10 Tf", matching the resource name that BuildDocument writes.
    if (m_lastFontLine.index != index || m_lastFontLine.size != item.fontSize || m_lastFontLine.line.isEmpty()) {
        m_lastFontLine.index = index;
        m_lastFontLine.size = item.fontSize;
        m_lastFontLine.line.clear();
        AddLine(m_lastFontLine.line,
                QStringLiteral("/F%1 %2 Tf").arg(QString::asprintf("%-2.2d", index)).arg(item.fontSize));
    }
    bytes += m_lastFontLine.line;
    // Other encodings build the line as a QString and encode it whole. Plain-byte encodings append
    // the digits directly, giving the same bytes faster.
    if (!m_plainBytes) {
        AddLine(bytes, QStringLiteral(" 1 0 0 1 %1 %2 Tm (%3) Tj")
                           .arg(trunc(item.x))
                           .arg(trunc(Y))
                           .arg(EscapeText(item.text)));
        return;
    }
    bytes.append(" 1 0 0 1 ", 9);
    // Positions are truncated toward zero, and the text matrix only moves, without scaling or
    // turning.
    appendNumber(bytes, trunc(item.x));
    bytes.append(' ');
    appendNumber(bytes, trunc(Y));
    bytes.append(" Tm (", 5);
    bytes += encodeText(EscapeText(item.text), m_encoding);
    bytes.append(") Tj", 4);
    bytes += m_lineBreak;
}

QString TKRPDFDocumentFilter::ColourText(const QColor &colour)
{
    // Each channel becomes a fraction of 255 with two decimals: red 255, green 128 and blue 0 give
    // "1.00 0.50 0.00".
    return QString::asprintf("%4.2f %4.2f %4.2f", colour.red() / 255.0, colour.green() / 255.0,
                             colour.blue() / 255.0)
        .trimmed();
}

int TKRPDFDocumentFilter::FontIndex(const TPDFItemRec &item)
{
    // Items come in runs of one font; the last answer is checked first.
    if (m_lastFont.valid && m_lastFont.bold == item.bold && m_lastFont.italic == item.italic
        && m_lastFont.charset == item.charset && m_lastFont.name == item.fontName)
        return m_lastFont.index;
    QString name = item.fontName;
    // The PDF base name drops blanks and gets ",Bold", ",Italic" or ",BoldItalic", so bold "Times
    // New Roman" gives "TimesNewRoman,Bold".
    name.remove(QLatin1Char(' '));
    if (item.bold || item.italic) {
        name += QLatin1Char(',');
        if (item.bold)
            name += QLatin1String("Bold");
        if (item.italic)
            name += QLatin1String("Italic");
    }
    QString style;
    if (item.bold)
        style += QLatin1Char('B');
    if (item.italic)
        style += QLatin1Char('I');
    // The key holds family, style letters, charset and base name separated by tabs, which
    // BuildDocument splits again. Matching ignores case, so families differing only in case share
    // an index.
    const QString key = item.fontName.trimmed() + QLatin1Char('\t') + style + QLatin1Char('\t')
        + QString::number(item.charset) + QLatin1Char('\t') + name;
    int index = -1;
    for (int i = 0; i < m_fonts.size() && index < 0; ++i)
        if (m_fonts[i].compare(key, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        m_fonts.append(key);
        // A new font takes the next index, and m_fonts only grows, so the cached font lines of
        // earlier pages stay valid.
        index = int(m_fonts.size()) - 1;
    }
    m_lastFont.valid = true;
    m_lastFont.name = item.fontName;
    m_lastFont.bold = item.bold;
    m_lastFont.italic = item.italic;
    m_lastFont.charset = item.charset;
    m_lastFont.index = index;
    return index;
}

void TKRPDFDocumentFilter::WriteItem(TPDFItemRec item)
{
    if (item.kind == TPDFItemRec::Invalid)
        throw EKRError(QStringLiteral("Internal error: IT_INVALID"));
    if (item.kind == TPDFItemRec::PageBreak) {
        // A page break closes the page and begins the next one at once, so the next page exists
        // even if nothing more is printed.
        ClosePage();
        BeginPage();
        return;
    }
    if (!m_pageBegun)
        BeginPage();
    // PDF counts y upwards from the bottom, so the top-down position is subtracted from the page
    // height. On an 841.89-point page, item.y = 100 gives 741.89.
    const long double Y = CurrentPage().height - item.y;

    if (item.kind == TPDFItemRec::Text) {
        AddTextLines(item, Y);
    } else if (item.kind == TPDFItemRec::Shape) {
        AddShapeLines(item, Y);
    } else if (item.kind == TPDFItemRec::Image) {
        AddImageLines(item, Y);
    }
}

void TKRPDFDocumentFilter::AddShapeLines(const TPDFItemRec &item, long double Y)
{
    QByteArray &lines = CurrentPage().graphics;
    const double x = double(item.x);
    const double y = double(Y);
    const double w = item.width;
    const double h = item.height;
    // The whole shape uses one colour line: the brush colour with rg when filled, otherwise the
    // pen colour with RG.
    const QByteArray colourLine = item.filled ? ColourLine(item.fillColour, true) : ColourLine(item.strokeColour, false);
    switch (item.shapeCode) {
    case 0:
        // The line-width line is kept across items and rebuilt only when the width changes.
        if (item.lineWidth != m_lastLineWidth || m_lastLineWidthLine.isEmpty()) {
            m_lastLineWidth = item.lineWidth;
            m_lastLineWidthLine.clear();
            AddLine(m_lastLineWidthLine, fmt("%.2f w", item.lineWidth));
        }
        lines += m_lastLineWidthLine;
        lines += colourLine;
        if (!m_plainBytes) {
            // For example, x = 72, y = 700, w = 100 and h = 50 give "72 650 100 50 re f", with y -
            // h as the rectangle's bottom edge.
            AddLine(lines, QStringLiteral("%1 %2 %3 %4 re ").arg(trunc(x)).arg(trunc(y - h)).arg(trunc(w)).arg(trunc(h))
                               + (item.filled ? QLatin1String("f") : QLatin1String("s")));
            return;
        }
        for (long long v : {trunc(x), trunc(y - h), trunc(w), trunc(h)}) {
            appendNumber(lines, v);
            lines.append(' ');
        }
        lines.append("re ", 3);
        lines.append(item.filled ? 'f' : 's');
        lines += m_lineBreak;
        return;
    case 1: {
        AddLine(lines, fmt("%2.0f w", item.lineWidth));
        lines += colourLine;
        // 0.55229 is the usual control-point factor for drawing a quarter of an ellipse as one
        // cubic Bézier curve.
        const double k = 0.55229;
        const double rx = w / 2, ry = h / 2;
        const double cx = x + rx, cy = y - ry;
        // The path starts at the top middle and runs through four quarter curves to the right,
        // bottom, left and back to the top; the last curve carries the fill or stroke operator.
        AddLine(lines, fmt("%6.1f ", cx) + fmt("%6.1f", y) + QLatin1String(" m"));
        AddLine(lines, curve(cx + k * rx, y, x + w, cy + k * ry, x + w, cy) + QLatin1String(" c"));
        AddLine(lines, curve(x + w, cy - k * ry, cx + k * rx, y - h, cx, y - h) + QLatin1String(" c"));
        AddLine(lines, curve(cx - k * rx, y - h, x, cy - k * ry, x, cy) + QLatin1String(" c"));
        AddLine(lines, curve(x, cy + k * ry, cx - k * rx, y, cx, y) + QLatin1String(" c")
                     + (item.filled ? QLatin1String(" f") : QLatin1String(" s")));
        return;
    }
    case 4:
        // Code 4, which covers round rectangles and unknown shapes, writes nothing.
        return;
    default:
        break;
    }
    // Each remaining shape is one or two straight segments, each stroked as its own path: the
    // middle line across or down, the top and bottom or left and right edges, or a diagonal.
    AddLine(lines, fmt("%2.0f w", item.lineWidth));
    lines += ColourLine(item.strokeColour, false);
    auto segment = [&](double x1, double y1, double x2, double y2) {
        AddLine(lines, QStringLiteral("%1 %2 m %3 %4 l s")
                         .arg(trunc(x1))
                         .arg(trunc(y1))
                         .arg(trunc(x2))
                         .arg(trunc(y2)));
    };
    switch (item.shapeCode) {
    case 2: segment(x, y - h / 2, x + w, y - h / 2); break;
    case 3: segment(x + w / 2, y - h, x + w / 2, y); break;
    case 5:
        segment(x, y, x + w, y);
        segment(x, y - h, x + w, y - h);
        break;
    case 6:
        segment(x, y - h, x, y);
        segment(x + w, y - h, x + w, y);
        break;
    case 7: segment(x, y, x + w, y - h); break;
    case 8: segment(x, y - h, x + w, y); break;
    default: break;
    }
}

void TKRPDFDocumentFilter::AddImageLines(const TPDFItemRec &item, long double Y)
{
    QByteArray &lines = CurrentPage().graphics;
    // The cm matrix stretches the unit square to the drawn size and moves its corner to the
    // picture's bottom-left. The inline image between BI and EI fills that square, and q and Q
    // keep the change to this picture only.
    AddLine(lines, QStringLiteral("q %1 0 0 %2 %3 %4 cm")
                     .arg(trunc(item.width * item.horizontalScale))
                     .arg(trunc(item.height * item.verticalScale))
                     .arg(trunc(item.x))
                     .arg(trunc(Y)));
    AddLine(lines, QStringLiteral("BI"));
    AddLine(lines, QStringLiteral("/Width %1").arg(item.pixelWidth));
    AddLine(lines, QStringLiteral("/Height %1").arg(item.pixelHeight));
    AddLine(lines, QStringLiteral("/BitsPerComponent 8"));
    AddLine(lines, QStringLiteral("/ColorSpace /DeviceRGB"));
    AddLine(lines, QStringLiteral("/Filter [") + item.imageFilters + QLatin1Char(']'));
    AddLine(lines, QStringLiteral("ID"));
    // The base-85 data is ASCII and ends with "~>", so passing it through Latin-1 text keeps its
    // bytes.
    AddLine(lines, QString::fromLatin1(item.imageData));
    AddLine(lines, QStringLiteral("EI"));
    AddLine(lines, QStringLiteral("Q"));
}

void TKRPDFDocumentFilter::Finish()
{
    // Even an export without any output yields one empty page, which BuildDocument relies on when
    // it reads the first page's size.
    if (!m_pageBegun)
        BeginPage();
    ClosePage();
    // Written as it is built; a failure leaves no partial file.
    try {
        // A stopped run writes no file but still clears the pages and the scratch file.
        if (!exportRunStopped(Owner)) {
            TKRExportFile file(FileName);
            file.open();
            BuildDocument(TKRPDFFilter::ProcessTextEncoding(), [&](const QByteArray &bytes) { file.write(bytes); });
            file.commit(Owner);
        }
    } catch (const EKRError &) {
        // On failure the pages and the scratch file are dropped before the error is rethrown, so
        // nothing of this run lingers.
        m_pages.clear();
        m_contentFile.reset();
        throw;
    }
    m_contentFile.reset();
    m_pages.clear();
    TKRPAbstractExportFilter::Finish();
}

QByteArray TKRPDFDocumentFilter::PageContent(const Page &page, TKRTextEncoding encoding)
{
    QByteArray content;
    content.reserve(page.graphics.size() + page.text.size() + 8);
    content += page.graphics;
    // The graphics come before BT, so text is drawn above shapes and pictures.
    content += encodeText(QStringLiteral("BT"), encoding);
    content += encodeText(QStringLiteral("\r\n"), encoding);
    content += page.text;
    return content;
}

QByteArray TKRPDFDocumentFilter::StoredContent(const Page &page, TKRTextEncoding encoding) const
{
    // A page that is not yet closed is built now; a closed page is returned from memory or read
    // back from the scratch file.
    if (!page.encoded)
        return PageContent(page, encoding);
    if (page.contentOffset < 0)
        return page.content;
    QByteArray bytes;
    if (m_contentFile && m_contentFile->seek(page.contentOffset))
        bytes = m_contentFile->read(page.contentSize);
    // A short read or a missing scratch file throws EKRError, rather than writing a stream whose
    // Length would be wrong.
    if (bytes.size() != page.contentSize)
        throw EKRError(QStringLiteral("Kan de tijdelijke PDF-gegevens niet teruglezen."));
    return bytes;
}

void TKRPDFDocumentFilter::BuildDocument(TKRTextEncoding encoding,
                                         const std::function<void(const QByteArray &)> &sink) const
{
    // Readers count offsets from the "%PDF" header, so a byte-order mark in
    // front of it is left out of them.
    const QByteArray lineBreak = encodeText(QStringLiteral("\r\n"), encoding);
    qint64 written = 0; // since the header
    // A byte-order mark goes into the output but not into the written count.
    QByteArray out = byteOrderMark(encoding);
    auto flush = [&] {
        // The output is handed to the sink in chunks of at least 64 KiB, so the whole document is
        // never held at once.
        if (out.size() >= (1 << 16)) {
            sink(out);
            out.clear();
        }
    };
    auto put = [&](const QByteArray &bytes) {
        out += bytes;
        written += bytes.size();
        flush();
    };
    QList<qint64> offsets;
    auto line = [&](const QString &text) {
        put(encodeText(text, encoding) + lineBreak);
    };
    auto object = [&](int number) {
        // Each object records its offset before its header line is written; the xref table lists
        // these in object order.
        offsets.append(written);
        line(QStringLiteral("%1 0 obj").arg(number));
    };

    const int pageCount = int(m_pages.size());
    const int fontCount = int(m_fonts.size());
    // Object 1 is the catalogue, 2 the outlines and 3 the page tree. Each page then has a page
    // object and a content object, followed by a font and its descriptor per font, and finally the
    // info and procset objects. With 2 pages and 1 font, the pages are 4 to 7, the font 8 and 9,
    // info 10 and procset 11.
    const int infoObject = 2 * pageCount + 2 * fontCount + 4;
    const int procSetObject = infoObject + 1;

    line(QStringLiteral("%PDF-1.3"));
    line(QStringLiteral("%") + QChar(0xC5) + QChar(0xAD) + QChar(0x6F) + QChar(0x81));

    object(1);
    for (const char *l : {"<<", "/Type /Catalog", "/Pages 3 0 R", "/Outlines 2 0 R",
                          "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>", "endobj"})
        line(QString::fromLatin1(l));
    object(2);
    for (const char *l : {"<<", "/Type /Outlines", "/Count 0", ">>", "endobj"})
        line(QString::fromLatin1(l));

    object(3);
    line(QStringLiteral("<<"));
    line(QStringLiteral("/Type /Pages"));
    line(QStringLiteral("/Count %1").arg(pageCount));
    QString kids;
    for (int p = 0; p < pageCount; ++p)
        kids += QStringLiteral("%1 0 R ").arg(2 * p + 4);
    kids.chop(1);
    line(QStringLiteral("/Kids [") + kids + QLatin1Char(']'));
    // The page tree takes its MediaBox from the first page, and each page repeats its own below.
    line(QStringLiteral("/MediaBox [0 0 %1 %2]").arg(trunc(m_pages[0].width)).arg(trunc(m_pages[0].height)));
    line(QStringLiteral("/Resources << "));
    line(QStringLiteral("/Font << "));
    for (int k = 0; k < fontCount; ++k)
        line(QStringLiteral("  /F%1 %2 0 R ").arg(QString::asprintf("%-2.2d", k)).arg(2 * pageCount + 4 + 2 * k));
    line(QStringLiteral("  >>"));
    line(QStringLiteral("/ProcSet %1 0 R").arg(procSetObject));
    line(QStringLiteral(">>"));
    line(QStringLiteral(">>"));
    line(QStringLiteral("endobj"));

    for (int p = 0; p < pageCount; ++p) {
        const Page &page = m_pages[p];
        object(2 * p + 4);
        line(QStringLiteral("<<"));
        line(QStringLiteral("/Type /Page"));
        line(QStringLiteral("/Parent 3 0 R"));
        line(QStringLiteral("/Contents %1 0 R").arg(2 * p + 5));
        line(QStringLiteral("/MediaBox [0 0 %1 %2]").arg(trunc(page.width)).arg(trunc(page.height)));
        line(QStringLiteral(">>"));
        line(QStringLiteral("endobj"));

        object(2 * p + 5);
        const QByteArray content = StoredContent(page, encoding);
        line(QStringLiteral("<< /Length %1 >>").arg(content.size()));
        line(QStringLiteral("stream"));
        put(content);
        line(QStringLiteral("endstream"));
        line(QStringLiteral("endobj"));
    }

    for (int k = 0; k < fontCount; ++k) {
        // The tab-separated key from FontIndex yields family, style letters, charset and base
        // name, in that order.
        const QStringList parts = m_fonts[k].split(QLatin1Char('\t'));
        const QString name = parts.value(0);
        const QString style = parts.value(1);
        const int charset = parts.value(2).toInt();
        const QString baseName = parts.value(3);
        const TTFontrec metrics = pdfFontMetrics(name, style.contains(QLatin1Char('B')),
                                                 style.contains(QLatin1Char('I')), charset, baseName);
        const int fontObject = 2 * pageCount + 4 + 2 * k;
        const QString resourceName = QString::asprintf("F%-2.2d", k);
        object(fontObject);
        line(QStringLiteral("<<"));
        line(QStringLiteral("/Type /Font"));
        line(QStringLiteral("/Subtype /TrueType"));
        line(QStringLiteral("/Name /") + resourceName);
        line(QStringLiteral("/BaseFont /") + metrics.BaseName);
        line(QStringLiteral("/FirstChar %1").arg(metrics.FirstChar));
        line(QStringLiteral("/LastChar %1").arg(metrics.LastChar));
        line(QStringLiteral("/Widths [ "));
        QString widths;
        for (int w : metrics.Widths)
            widths += QString::number(w) + QLatin1Char(' ');
        line(widths + QLatin1String(" ]"));
        line(QStringLiteral("/Encoding ") + pdfEncodingText(charset));
        line(QStringLiteral("/FontDescriptor %1 0 R").arg(fontObject + 1));
        line(QStringLiteral(">>"));
        line(QStringLiteral("endobj"));

        object(fontObject + 1);
        line(QStringLiteral("<<"));
        line(QStringLiteral("/Type /FontDescriptor"));
        line(QStringLiteral("/Ascent %1").arg(metrics.Ascent));
        line(QStringLiteral("/Descent %1").arg(metrics.Descent));
        line(QStringLiteral("/Flags %1").arg(metrics.Flags));
        line(QStringLiteral("/FontBBox [ %1 %2 %3 %4 ]")
                 .arg(metrics.FontBBox[0])
                 .arg(metrics.FontBBox[1])
                 .arg(metrics.FontBBox[2])
                 .arg(metrics.FontBBox[3]));
        line(QStringLiteral("/FontName /") + resourceName);
        line(QStringLiteral("/ItalicAngle %1").arg(metrics.ItalicAngle));
        line(QStringLiteral(">>"));
        line(QStringLiteral("endobj"));
    }

    const FormatSettings &format = FormatSettings::current();
    // The date uses the local date and time formats and is escaped because such a format may
    // contain parentheses.
    const QString created = QDateTime::currentDateTime().toString(format.shortDateFormat + QLatin1Char(' ')
                                                                  + format.longTimeFormat);
    object(infoObject);
    line(QStringLiteral("<<"));
    line(QStringLiteral("/CreationDate (") + EscapeText(created) + QLatin1Char(')'));
    line(QStringLiteral("/Producer (Korvel Rapport PDF Export)"));
    line(QStringLiteral("/Subject (") + EscapeText(Subject) + QLatin1String(" )"));
    line(QStringLiteral("/Creator (") + EscapeText(Creator) + QLatin1Char(')'));
    line(QStringLiteral("/Title (") + EscapeText(Title) + QLatin1Char(')'));
    line(QStringLiteral("/Author (") + EscapeText(Author) + QLatin1Char(')'));
    line(QStringLiteral(">>"));
    line(QStringLiteral("endobj"));

    object(procSetObject);
    line(QStringLiteral("[/PDF /Text]"));
    line(QStringLiteral("endobj"));

    // The xref table starts right after the last object, and startxref points back to this offset.
    const qint64 xref = written;
    const int objects = int(offsets.size());
    line(QStringLiteral("xref"));
    // Entry 0 is the free head of the list, so the count is one more than the objects written.
    line(QStringLiteral("0 %1").arg(objects + 1));
    line(QStringLiteral("0000000000 65535 f"));
    for (qint64 offset : std::as_const(offsets))
        line(QString::asprintf("%-10.10lld", offset) + QLatin1String(" 00000 n"));
    line(QStringLiteral("trailer"));
    line(QStringLiteral("<<"));
    line(QStringLiteral("/Size %1").arg(objects + 1));
    line(QStringLiteral("/Root 1 0 R"));
    line(QStringLiteral("/Info %1 0 R").arg(infoObject));
    line(QStringLiteral(">>"));
    line(QStringLiteral("startxref"));
    line(QString::number(xref));
    line(QStringLiteral("%%EOF"));
    // Whatever is left in the buffer goes to the sink at the end.
    sink(out);
}

// --- TKRPDFFilter ---------------------------------------------------------

TKRPDFFilter::TKRPDFFilter(QObject *owner) : TKRExportFilterComponent(TKRPDFDocumentFilter::staticMetaObject, owner) {}

TKRTextEncoding TKRPDFFilter::TextEncoding() const { return pdfEncodingSetting(); }
// Changes the setting for every PDF export in the process, and document filters pick it up at
// their next page begin, page close or Finish.
void TKRPDFFilter::SetTextEncoding(TKRTextEncoding encoding) { pdfEncodingSetting() = encoding; }
TKRTextEncoding TKRPDFFilter::ProcessTextEncoding() { return pdfEncodingSetting(); }

} // namespace korvel
