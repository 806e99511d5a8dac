/*
 * Writes a report as one HTML page of absolutely positioned blocks, one after another on the page.
 * Start writes the head and body tag into Lines. Each TextOut, AcceptGraphic, AddRule or AddBar
 * call then appends a div whose top is shifted by the page offset, and EndPage advances that
 * offset. Finish closes the document and encodes and writes every line in one go. The filters
 * share one static TKRHTMLSettings object, which holds the picture folder and the text encoding.
 */
#include "output/export/htmlfilter.h"

#include "output/export/exportfile.h"
#include "output/export/exporthost.h"
#include "output/krerror.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace korvel {

namespace {

// This is 96 pixels per inch divided by 25.4 millimetres per inch.
constexpr double PixelsPerMillimetre = 3.779527559055118;

// A font name goes into a style attribute; characters that would end the
// declaration or the attribute are left out.
QString safeFontName(const QString &name)
{
    QString out = name.trimmed();
    // The quote, angle brackets, semicolon and ampersand are deleted rather than escaped, so
    // "Arial;Bold" becomes "ArialBold".
    out.remove(QRegularExpression(QStringLiteral("[\"<>;&]")));
    return out;
}

// Escapes text for a double-quoted attribute. Ampersands are replaced first, so the entities added
// for <, > and " afterwards are not escaped a second time.
QString attributeText(const QString &text)
{
    QString out = markupSafeText(text);
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// The charset a browser must be told; empty where the file says it itself or
// holds ASCII only.
QString charsetName(TKRTextEncoding encoding)
{
    // Any encoding not listed gets an empty name, and Start then writes no meta charset line.
    switch (encoding) {
    case TKRTextEncoding::UTF8Encoding: return QStringLiteral("utf-8");
    case TKRTextEncoding::UnicodeEncoding:
    case TKRTextEncoding::BigEndianUnicodeEncoding: return QStringLiteral("utf-16");
    default: return QString();
    }
}

} // namespace

// --- TKRGAbstractExportFilter ---------------------------------------------

TKRGAbstractExportFilter::TKRGAbstractExportFilter(const QString &fileName) : TKRExportFilter(fileName) {}

QString TKRGAbstractExportFilter::GetDescription() const { return QString(); }
QString TKRGAbstractExportFilter::GetExtension() const { return QString(); }
QString TKRGAbstractExportFilter::GetFilterName() const { return QStringLiteral("KRAbstract"); }

void TKRGAbstractExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    m_reportFont = font;
    m_activeFont = font;
    m_charWidth = m_charHeight = exportCharacterSize(font);
    m_paperWidth = paperWidth;
    m_paperLength = paperLength;
    // This is the number of character rows that fit on the paper, rounded to the nearest whole
    // row.
    m_lineCount = int(std::nearbyint(paperLength / m_charHeight));
    TKRExportFilter::Start(paperWidth, paperLength, font);
    // OpenOutput does nothing here. The HTML filter collects Lines in memory and writes them only
    // in Finish.
    OpenOutput(FileName);
}

void TKRGAbstractExportFilter::OpenOutput(const QString &) {}
void TKRGAbstractExportFilter::CloseOutput() {}

// --- settings -------------------------------------------------------------

TKRHTMLSettings &TKRHTMLSettings::current()
{
    // One instance is shared by every filter in the process and is created on first use.
    static TKRHTMLSettings settings;
    return settings;
}

void TKRHTMLSettings::reset()
{
    // The encoding is saved so that it is the only setting to survive the reset. The picture
    // folder and every other field go back to their defaults.
    const TKRTextEncoding encoding = TextEncoding;
    *this = TKRHTMLSettings();
    TextEncoding = encoding;
}

// --- TKRGHTMLDocumentFilter -----------------------------------------------

TKRGHTMLDocumentFilter::TKRGHTMLDocumentFilter(const QString &fileName) : TKRGAbstractExportFilter(fileName)
{
    // Every new document filter clears the shared settings except the encoding, so any other
    // setting must be made after the filter is constructed.
    TKRHTMLSettings::current().reset();
}

QString TKRGHTMLDocumentFilter::GetDescription() const { return QStringLiteral("HTML document for web publishing"); }
QString TKRGHTMLDocumentFilter::GetExtension() const { return QStringLiteral("HTM"); }
QString TKRGHTMLDocumentFilter::GetFilterName() const { return QStringLiteral("HTML document"); }

void TKRGHTMLDocumentFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRGAbstractExportFilter::Start(paperWidth, paperLength, font);
    m_device = documentPageOf(Owner);
    // Lines is cleared here, so a filter that is started again does not keep the previous
    // document's output.
    Lines.clear();
    Lines << QStringLiteral("<html>") << QStringLiteral("<head>");
    const QString charset = charsetName(TKRHTMLSettings::current().TextEncoding);
    if (!charset.isEmpty())
        Lines << QStringLiteral(" <meta charset=\"%1\">").arg(charset);
    // EscapeText turns spaces into &nbsp;. They are turned back into plain spaces so the title
    // reads normally on a tab.
    Lines << QStringLiteral(" <title>") + EscapeText(DocumentTitle()).replace(QLatin1String("&nbsp;"), QLatin1String(" "))
                 + QStringLiteral("</title>");
    Lines << QStringLiteral("</head>");
    QString body = QStringLiteral("<body ") + QStringLiteral(" bgcolor=\"") + ColourText(BodyColour) + QStringLiteral("\" ");
    if (!BackgroundPicture.isEmpty())
        body += QStringLiteral(" background=\"") + attributeText(BackgroundPicture) + QStringLiteral("\" ");
    if (!ExtraBodyText.isEmpty())
        body += ExtraBodyText;
    Lines << body + QStringLiteral(">");
}

QString TKRGHTMLDocumentFilter::DocumentTitle() const
{
    // A browser shows the title on its tab; the folder the file was written
    // to says nothing to whoever receives it.
    const QString title = Owner ? Owner->property("ReportTitle").toString().trimmed() : QString();
    // When the owner has no ReportTitle, or it is only blanks, the title falls back to the output
    // file name without its folder.
    return title.isEmpty() ? QFileInfo(FileName).fileName() : title;
}

bool TKRGHTMLDocumentFilter::DrawsNothing(int width, int height, const QColor &colour) const
{
    // Every band paints its background, and a detail band of height 0 does
    // so for every record: thousands of blocks nobody can see.
    if (width <= 0 || height <= 0)
        return true;
    // Alpha is masked off, so a half-transparent white still counts as the white body colour. With
    // a background picture nothing is skipped, because a block would hide part of the picture.
    return BackgroundPicture.isEmpty() && (colour.rgb() & 0xFFFFFF) == (BodyColour.rgb() & 0xFFFFFF);
}

void TKRGHTMLDocumentFilter::EndPage()
{
    // Only the counter moves; PageOffset turns it into a vertical shift for everything drawn
    // afterwards.
    ++m_pageCounter;
}

int TKRGHTMLDocumentFilter::PageOffset(double y) const
{
    // Counter values of 1 or below both give page 1, which is not shifted. Example: with paper
    // length 2970, a counter of 3 and y = 20, the result is 3.7795 × 297 × 1 + 20 = 1142.52, which
    // rounds to 1143.
    const int page = std::max(1, m_pageCounter - 1);
    return int(std::nearbyint(PixelsPerMillimetre * m_paperLength / 10.0 * (page - 1) + y));
}

QString TKRGHTMLDocumentFilter::EscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : markupSafeText(text)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // HTML collapses runs of spaces, so each space becomes &nbsp; to keep the column layout of
        // fixed-width report text.
        case ' ': out += QLatin1String("&nbsp;"); break;
        default: out += c;
        }
    }
    return out;
}

QString TKRGHTMLDocumentFilter::ColourText(const QColor &colour)
{
    return hexColour(colour);
}

void TKRGHTMLDocumentFilter::TextOut(const QFont &font, const QColor &, double x, double y, int alignment,
                                     const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    int left = m_device.deviceX(x);
    const int top = PageOffset(m_device.deviceY(y));
    // Alignment 1 moves the block left by the full text width, so the text ends at x. Alignment 2
    // moves it by half the width, so the text is centred on x.
    if (alignment == 1)
        left -= documentTextWidth(font, text);
    else if (alignment == 2)
        left -= documentTextWidth(font, text) / 2;

    QString tag = QStringLiteral("<div style=\"position:absolute;top:!toppx;left:!leftpx;font-family:!fontname;"
                                 "font-size:!fontsizept;");
    // Placeholders are swapped one by one. The font name is inserted after !top and !left, so a
    // name containing those words is left as it is.
    tag.replace(QLatin1String("!top"), QString::number(top));
    tag.replace(QLatin1String("!left"), QString::number(left));
    tag.replace(QLatin1String("!fontname"), safeFontName(font.family()));
    tag.replace(QLatin1String("!fontsize"), QString::number(documentFontSize(font)));
    if (font.italic())
        tag += QLatin1String("font-style:italic;");
    if (font.bold())
        tag += QLatin1String("font-weight:bold;");
    // The colour comes from the owner, not from the colour argument. Pure black adds no
    // declaration and leaves the browser's default colour.
    const QColor colour = documentTextColour(Owner);
    if ((colour.rgb() & 0xFFFFFF) != 0)
        tag += QLatin1String("color:") + ColourText(colour) + QLatin1Char(';');
    tag += QLatin1String("\">");
    Lines << tag << EscapeText(text) << QStringLiteral("</DIV>");
}

QString TKRGHTMLDocumentFilter::BlockStart(int left, int top) const
{
    return QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2").arg(left).arg(top);
}

void TKRGHTMLDocumentFilter::AddRule(int left, int top, int penWidth, int width, const QColor &colour)
{
    // A zero pen still counts as one pixel high here, so a line with width is never skipped only
    // because its pen is 0.
    if (DrawsNothing(width, std::max(1, penWidth), colour))
        return;
    Lines << BlockStart(left, top)
            + QStringLiteral("px;height:%1px;\"><hr width=\"%2").arg(penWidth).arg(width)
            + QStringLiteral("\" size=\"%1\" color=\"").arg(penWidth) + ColourText(colour)
            + QStringLiteral("\"></div>");
}

void TKRGHTMLDocumentFilter::AddBar(int left, int top, int height, int width, const QColor &colour)
{
    if (DrawsNothing(width, height, colour))
        return;
    Lines << BlockStart(left, top) + QStringLiteral("px;height:%1px;width:%2").arg(height).arg(width)
            + QStringLiteral("px; background-color: ") + ColourText(colour) + QStringLiteral("\"></div>");
}

QString TKRGHTMLDocumentFilter::PictureFileName(const QString &name) const
{
    const QString dir = TKRHTMLSettings::current().PictureDir;
    return dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
}

void TKRGHTMLDocumentFilter::SaveJpeg(const QImage &image, const QString &fileName)
{
    // Beside the HTML file, where the bare name in src finds it; the
    // process's current folder may be anywhere.
    const QString path = QFileInfo(fileName).isAbsolute()
        ? fileName
        : QFileInfo(FileName).absoluteDir().filePath(fileName);
    // JPEG has no alpha, so transparent pixels are painted onto white first rather than left to
    // the encoder.
    const QImage rgb = image.hasAlphaChannel() ? [&] {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        return flat;
    }()
                                               : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded into memory first. A failed or empty encode therefore throws before
    // anything is written at path.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    if (rgb.isNull() || !writer.write(rgb))
        throw EKRFileError(QStringLiteral("Kan het bestand \"%1\" niet schrijven: %2")
                               .arg(QDir::toNativeSeparators(path),
                                    rgb.isNull() ? QStringLiteral("lege afbeelding") : writer.errorString()));
    TKRExportFile::writeWhole(path, bytes, nullptr);
}

void TKRGHTMLDocumentFilter::AcceptGraphic(QObject *element, double x, double y)
{
    const TKRDocumentGraphic g = readDocumentGraphic(element);
    if (g.kind == TKRDocumentGraphic::Other)
        return;
    // x is truncated toward zero, while y is rounded to the nearest pixel before the page offset
    // is added.
    int left = int(x); // toward zero
    const int top = PageOffset(std::nearbyint(y));
    const int right = left + g.width;
    const int bottom = top + g.height;

    if (g.kind == TKRDocumentGraphic::Shape) {
        const int P = g.penWidth;
        using namespace shapetype;
        switch (g.shapeType) {
        case krsHorLine: AddRule(left, top - 8, P, g.width, g.penColour); break;
        // The vertical line becomes a bar P pixels wide that starts at the horizontal middle of
        // the element.
        case krsVertLine: AddBar((left + right) / 2, top, g.height, P, g.penColour); break;
        case krsRectangle:
            // A solid brush fills the whole rectangle with one bar. Otherwise the outline is drawn
            // as two side bars and two rules, with the top rule also raised by vertAdjust.
            if (g.brushSolid && !g.brushClear) {
                AddBar(left, top, g.height, g.width, g.brushColour);
            } else {
                AddBar(left, top, g.height, P, g.penColour);
                AddBar(right - P, top, g.height, P, g.penColour);
                AddRule(left, top - g.vertAdjust - 8, P, g.width, g.penColour);
                AddRule(left, bottom - 8, P, g.width, g.penColour);
            }
            break;
        default: break;
        }
        return;
    }

    int width = g.width;
    int height = g.height;
    QString fileName;
    if (g.kind == TKRDocumentGraphic::Image) {
        fileName = PictureFileName(g.name + QStringLiteral(".jpg"));
        QImage picture;
        if (g.pictureIsBitmap && !g.picture.isNull()) {
            picture = g.picture;
        } else {
            // Pictures that are not bitmaps are scaled onto a white canvas of the element's size,
            // at least 1×1, so a JPEG can be made from them.
            picture = QImage(std::max(1, g.width), std::max(1, g.height), QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            if (!g.picture.isNull())
                painter.drawImage(picture.rect(), g.picture);
        }
        SaveJpeg(picture, fileName);
    } else {
        if (!g.hasField || g.picture.isNull())
            return;
        // Without stretching, one side of the box is recomputed from the picture's aspect ratio.
        // This affects only the width and height written in the img tag; the saved file keeps the
        // picture's own pixels.
        if (!g.stretch && g.width > 0 && g.height > 0) {
            const double aspect = double(g.picture.width()) / g.picture.height();
            if (double(g.picture.width()) / g.width >= double(g.picture.height()) / g.height)
                width = int(g.height * aspect);
            else
                height = int(g.width / aspect);
        }
        // Field pictures share the element's name, so the counter makes each file name unique
        // across records.
        ++m_pictureCounter;
        fileName = PictureFileName(g.name + QString::number(m_pictureCounter) + QStringLiteral(".jpg"));
        SaveJpeg(g.picture, fileName);
    }
    Lines << BlockStart(left, top) + QStringLiteral("px;\">") + QStringLiteral("<img src=\"")
            + attributeText(fileName) + QStringLiteral("\" width=%1 height=%2></div>").arg(width).arg(height);
}

void TKRGHTMLDocumentFilter::Finish()
{
    Lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    TKRTextEncoding encoding = TKRHTMLSettings::current().TextEncoding;
    // With the default encoding the file is written as ASCII, and charsetName already left out the
    // meta charset line in that case.
    if (encoding == TKRTextEncoding::DefaultEncoding)
        encoding = TKRTextEncoding::ASCIIEncoding;
    writeDocumentFile(FileName, encodeLines(Lines, encoding), Owner);
    Lines.clear();
    TKRExportFilter::Finish();
}

// --- TKRHTMLFilter --------------------------------------------------------

TKRHTMLFilter::TKRHTMLFilter(QObject *owner) : TKRExportFilterComponent(TKRGHTMLDocumentFilter::staticMetaObject, owner) {}

} // namespace korvel
