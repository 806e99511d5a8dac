/*
 * Builds the KRX XML document in memory and writes it out in one go. Start puts the XML
 * declaration, stylesheet instruction, inline document type definition and Header into Lines.
 * NewPage, TextOut, AcceptGraphic and ExportBand then append Page and Item elements, and Finish
 * closes the open Page and the document and writes Lines to FileName. Each item call opens a first
 * Page if none is open yet. The text encoding is one process-wide value shared with TKRXMLSFilter,
 * read both for the declaration and for encoding the file.
 */
#include "output/export/xmlfilter.h"

#include "output/export/exporthost.h"
#include "output/export/pdfencode.h"
#include "platform/codepage.h"
#include "platform/formatsettings.h"
#include "platform/textmeasure.h"

#include <QBuffer>
#include <QDate>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace korvel {

namespace {

// A function-local static, so it is set to ASCII on first use. Every TKRXMLSFilter component and
// every document filter in the process share it.
TKRTextEncoding &xmlEncodingSetting()
{
    static TKRTextEncoding encoding = TKRTextEncoding::ASCIIEncoding;
    return encoding;
}

// Without a declaration a parser reads the file as UTF-8, which the code
// page and UTF-7 files are not.
QString xmlDeclaration(TKRTextEncoding encoding)
{
    // The code page case names the ANSI code page by its number, so a code page numbered 1252
    // gives encoding "windows-1252".
    switch (encoding) {
    case TKRTextEncoding::DefaultEncoding:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-%1\"?>").arg(CodePage::ansi().number());
    case TKRTextEncoding::UTF7Encoding: return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-7\"?>");
    default: return QStringLiteral("<?xml version=\"1.0\"?>");
    }
}

double pixelsToMillimetres(double pixels)
{
    // Device pixels to millimetres at TextMeasure::Dpi; if Dpi were 96, 96 pixels would give 25.4
    // mm.
    return pixels * 25.4 / TextMeasure::Dpi;
}

QString num(const char *format, double v)
{
    // Formats one value with a printf pattern: "%6.2f" right-aligns in at least six characters
    // (21.0 gives " 21.00"), while "%-4.2f" pads on the right.
    return QString::asprintf(format, v);
}

// A Qt property of that name wins. Otherwise a widget's own width or height is used, and a null
// band or any other object gives 0.
int bandSize(QObject *band, const char *name, bool width)
{
    const QVariant v = band ? band->property(name) : QVariant();
    if (v.isValid())
        return v.toInt();
    if (auto *w = qobject_cast<QWidget *>(band))
        return width ? w->width() : w->height();
    return 0;
}

// Emitted verbatim as the internal subset of the DOCTYPE, so the defaults declared here apply to
// any attribute an Item leaves out.
const char *const kDeclarations[] = {
    "<!ELEMENT KXDocument (Header, Page*)>",
    "<!ELEMENT Header (Title*, DocType*, Creator*, Author*, Date*, Copyright*, Orientation*)>",
    "<!ELEMENT DocType (#PCDATA)>",
    "<!ELEMENT Title (#PCDATA)>",
    "<!ELEMENT Creator (#PCDATA)>",
    "<!ELEMENT Author (#PCDATA)>",
    "<!ELEMENT Date (#PCDATA)>",
    "<!ELEMENT Copyright (#PCDATA)>",
    "<!ELEMENT Orientation (#PCDATA)>",
    "<!ELEMENT Page (Item*)>",
    "<!ELEMENT Item (#PCDATA)>",
    "<!ELEMENT Contents (#PCDATA)>",
    "<!ATTLIST Header Units CDATA \"mm\">",
    "<!ATTLIST Header Pagewidth CDATA \"210\">",
    "<!ATTLIST Header Pageheight CDATA \"297\">",
    "<!ATTLIST Header PaperName CDATA \"A4\">",
    "<!ATTLIST Header Layers CDATA \"3\">",
    "<!ATTLIST Item Type CDATA \"Text\">",
    "<!ATTLIST Item X CDATA \"0\">",
    "<!ATTLIST Item Y CDATA \"0\">",
    "<!ATTLIST Item Font CDATA \"Arial\">",
    "<!ATTLIST Item Height CDATA \"12\">",
    "<!ATTLIST Item Color CDATA \"Black\">",
    "<!ATTLIST Item BC CDATA \"White\">",
    "<!ATTLIST Item FW CDATA \"Normal\">",
    "<!ATTLIST Item Dec CDATA \"None\">",
    "<!ATTLIST Item Width CDATA \"1\">",
    "<!ATTLIST Item Height CDATA \"1\">",
    "<!ATTLIST Item SP CDATA \"0\">",
    "<!ATTLIST Item CID CDATA \"000000\">",
    "<!ATTLIST Item DBR CDATA \"0\">",
    "<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect,5=rightdiag,6=leftdiag-->",
    "<!ATTLIST Item LW CDATA \"1\">",
    "<!ATTLIST Item FT CDATA \"0\">",
    "<!ATTLIST Item LY CDATA \"0\">",
    "<!ATTLIST Item Op CDATA \"1\">",
    "<!ATTLIST Item ImageFile CDATA \"\">",
    "<!ATTLIST Item Cmp CDATA \"None\">",
    "<!ATTLIST Item XS CDATA \"1.0\">",
    "<!ATTLIST Item YS CDATA \"1.0\">",
    "<!ATTLIST Item Extra CDATA \"\">",
    "<!ATTLIST Page Number CDATA \"1\">",
};

} // namespace

// --- TKRXAbstractExportFilter ---------------------------------------------

TKRXAbstractExportFilter::TKRXAbstractExportFilter(const QString &fileName) : TKRGAbstractExportFilter(fileName) {}

// Clearing first keeps lines from an earlier run of the same filter object out of the new
// document.
void TKRXAbstractExportFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    Lines.clear();
    TKRGAbstractExportFilter::Start(paperWidth, paperLength, font);
}

void TKRXAbstractExportFilter::AddLine(const QString &line)
{
    // An empty line is dropped, so an Item with empty text gets no content line but stays
    // well-formed.
    if (!line.isEmpty())
        Lines.append(line);
}

// --- TKRXDocumentFilter ---------------------------------------------------

TKRXDocumentFilter::TKRXDocumentFilter(const QString &fileName)
    : TKRXAbstractExportFilter(fileName),
      Date(QDate::currentDate().toString(FormatSettings::current().shortDateFormat))
{
}

QString TKRXDocumentFilter::GetDescription() const { return QStringLiteral("KRX document (XML)"); }
QString TKRXDocumentFilter::GetExtension() const { return QStringLiteral("KRX"); }
QString TKRXDocumentFilter::GetFilterName() const { return QStringLiteral("KRX document (XML)"); }

QString TKRXDocumentFilter::EscapeText(const QString &text)
{
    // Every text of the document passes here, so no input can make it
    // ill-formed.
    QString out = markupSafeText(text);
    // "&" must be replaced before the other characters; done later, it would also catch the
    // entities they produce, turning "<" into "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

void TKRXDocumentFilter::Start(int paperWidth, int paperLength, const QFont &font)
{
    TKRXAbstractExportFilter::Start(paperWidth, paperLength, font);
    // Taken once per run; TextOut uses it to place right-aligned and centred text.
    m_device = documentPageOf(Owner);
    // Start has just cleared Lines, so the declaration becomes the first line, where XML requires
    // it.
    AddLine(xmlDeclaration(TKRXMLSFilter::ProcessTextEncoding()));
    // An empty StyleSheet falls back to KXDStylesheet.xsl. The name is escaped because it sits
    // inside a quoted pseudo-attribute.
    AddLine(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"")
            + EscapeText(StyleSheet.isEmpty() ? QStringLiteral("KXDStylesheet.xsl") : StyleSheet)
            + QStringLiteral("\"?>"));
    AddLine(QStringLiteral("<!DOCTYPE KXDocument ["));
    for (const char *line : kDeclarations)
        AddLine(QString::fromLatin1(line));
    AddLine(QStringLiteral("]>"));
    AddLine(QStringLiteral("<KXDocument>"));
    // Paper size arrives in 0.1 mm and is written in millimetres, so 2100 becomes "210.00".
    AddLine(QStringLiteral("<Header Pagewidth=\"") + num("%6.2f", paperWidth / 10.0) + QStringLiteral("\" Pageheight=\"")
            + num("%6.2f", paperLength / 10.0) + QStringLiteral("\" PaperName=\"A4\" Units=\"mm\">"));
    // Writes one indented header element; an empty value still yields the element, such as
    // "<Title></Title>".
    auto element = [this](const char *tag, const QString &value) {
        AddLine(QStringLiteral("   <%1>").arg(QLatin1String(tag)) + EscapeText(value)
                + QStringLiteral("</%1>").arg(QLatin1String(tag)));
    };
    element("Title", Title);
    element("DocType", DocType);
    element("Creator", Creator);
    element("Author", Author);
    element("Date", Date);
    element("Copyright", Copyright);
    element("Orientation", Orientation);
    AddLine(QStringLiteral("</Header>"));
}

void TKRXDocumentFilter::NewPage()
{
    // m_pageCounter starts at 1, so the first call closes nothing and each later call closes the
    // page before it. Pages are numbered 1, 2 and so on.
    if (m_pageCounter > 1)
        AddLine(QStringLiteral("</Page>"));
    AddLine(QStringLiteral("<Page Number=\"%1\">").arg(m_pageCounter));
    ++m_pageCounter;
    m_pageOpen = true;
}

// m_pageOpen is never set back to false, so this opens only the first page; later pages come only
// from NewPage.
void TKRXDocumentFilter::OpenPageIfNone()
{
    // Items outside a Page element would break the document.
    if (!m_pageOpen)
        NewPage();
}

QString TKRXDocumentFilter::ElementName() const
{
    // With no hook installed, the element name is empty (and DetailNumber gives 0).
    const auto &hook = documentExportHooks().currentElementName;
    return hook ? hook() : QString();
}

int TKRXDocumentFilter::DetailNumber() const
{
    const auto &hook = documentExportHooks().currentDetailNumber;
    return hook ? hook() : 0;
}

void TKRXDocumentFilter::TextOut(const QFont &font, const QColor &, double x, double y, int alignment,
                                 const QString &text)
{
    OpenPageIfNone();
    // Positions come in 0.1 mm and are written in millimetres.
    double X = x / 10.0;
    const double Y = y / 10.0;
    // For alignment 1 the whole width of the trimmed text is taken off the device position of x,
    // for 2 half of it. This makes x the right end or the centre of the text. The result is
    // rounded to whole device units, then scaled by 0.1 / dotsX.
    if (alignment == 1 || alignment == 2) {
        double width = TextMeasure::width(font, text.trimmed());
        if (alignment == 2)
            width /= 2;
        X = std::nearbyint(m_device.deviceX(x) - width) * 0.1 / double(m_device.dotsX);
    }
    // The colour argument is not read; Color comes from the owner's text colour. Bold maps to FW
    // "Bold" and italic to Dec "Italic", else "normal" and "none".
    AddLine(QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"%1\" X=\"%2\" Y=\"%3\" Height=\"%4\" Color=\"%5\" "
                           "FW=\"%6\" Dec=\"%7\" CID=\"%8\" DBR=\"%9\">")
                .arg(EscapeText(font.family()), num("%-4.2f", X), num("%-4.2f", Y),
                     QString::number(documentFontSize(font)), hexColour(documentTextColour(Owner)),
                     font.bold() ? QStringLiteral("Bold") : QStringLiteral("normal"),
                     font.italic() ? QStringLiteral("Italic") : QStringLiteral("none"), EscapeText(ElementName()),
                     QString::number(DetailNumber())));
    AddLine(EscapeText(text));
    AddLine(QStringLiteral("</Item>"));
}

void TKRXDocumentFilter::AcceptGraphic(QObject *element, double x, double y)
{
    // Graphics of kind Other are dropped before OpenPageIfNone, so they never open a page.
    const TKRDocumentGraphic g = readDocumentGraphic(element);
    if (g.kind == TKRDocumentGraphic::Other)
        return;
    OpenPageIfNone();
    const double X = pixelsToMillimetres(x);
    const double Y = pixelsToMillimetres(y);

    if (g.kind == TKRDocumentGraphic::Shape) {
        using namespace shapetype;
        // Only a rectangle or circle with a brush gets the filled style on layer 2; any other
        // shape, or one with a clear brush, is an outline on layer 1.
        QString ft = QStringLiteral("Out"), ly = QStringLiteral("1");
        if (!g.brushClear && (g.shapeType == krsRectangle || g.shapeType == krsCircle)) {
            ft = QStringLiteral("Fill");
            ly = QStringLiteral("2");
        }
        // Types 2 and 3 trade numbers and all others pass through, so the engine's type 2 is
        // written as 3 and 3 as 2, matching the numbering in the declarations' comment.
        int sp = g.shapeType;
        if (sp == 2)
            sp = 3;
        else if (sp == 3)
            sp = 2;
        // Width and height are at least 0.5 mm, so a shape of zero size, such as a line's
        // thickness, is still written with a size.
        AddLine(QStringLiteral("<Item Type=\"Graphic\" LY=\"") + ly + QStringLiteral("\" X=\"") + num("%-4.2f", X)
                + QStringLiteral("\" Y=\"") + num("%-4.2f", Y) + QStringLiteral("\" LW=\"")
                + num("%-4.2f", pixelsToMillimetres(g.penWidth)) + QStringLiteral("\" ")
                + QStringLiteral("SP=\"%1\" Width=\"").arg(sp)
                + num("%-4.2f", std::max(0.5, pixelsToMillimetres(g.width))) + QStringLiteral("\" Height=\"")
                + num("%-4.2f", std::max(0.5, pixelsToMillimetres(g.height))) + QStringLiteral("\" Color=\"")
                + hexColour(g.penColour) + QStringLiteral("\" BC=\"") + hexColour(g.brushColour)
                + QStringLiteral("\" FT=\"") + ft + QStringLiteral("\" CID=\"") + EscapeText(g.name)
                + QStringLiteral("\" DBR=\"%1\">").arg(DetailNumber()));
        AddLine(QStringLiteral("</Item>"));
        return;
    }

    // This check comes after the shape branch, so with Images off, shapes are still exported and
    // only pictures are left out.
    if (!Images)
        return;
    QImage bitmap;
    double usedWidth = g.width, usedHeight = g.height;
    // The picture is painted on a white bitmap of the element's size, stretched or at the top-left
    // and clipped. With no picture, a blank white image is still written.
    if (g.kind == TKRDocumentGraphic::Image) {
        if (g.width <= 0 || g.height <= 0)
            return;
        bitmap = QImage(g.width, g.height, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        QPainter painter(&bitmap);
        if (!g.picture.isNull()) {
            if (g.stretch)
                painter.drawImage(bitmap.rect(), g.picture);
            else
                painter.drawImage(0, 0, g.picture);
        }
    } else {
        // Without a field or a picture nothing is written. When stretched, the picture itself is
        // the bitmap and its own size is the used size.
        if (!g.hasField || g.picture.isNull())
            return;
        const QImage &picture = g.picture;
        if (g.stretch) {
            bitmap = picture;
            usedWidth = bitmap.width();
            usedHeight = bitmap.height();
        } else {
            if (g.width <= 0 || g.height <= 0)
                return;
            // Fits the picture inside the element keeping its aspect ratio: a 200×100 picture in a
            // 100×100 element gives a = 2, b = 1, so the used height becomes 50 and the used width
            // stays 100. The bitmap itself is still drawn across the whole element.
            const double a = double(picture.width()) / g.width;
            const double b = double(picture.height()) / g.height;
            if (a >= b)
                usedHeight = std::nearbyint(picture.height() / a);
            else
                usedWidth = std::nearbyint(picture.width() / b);
            bitmap = QImage(g.width, g.height, QImage::Format_RGB32);
            bitmap.fill(Qt::white);
            QPainter painter(&bitmap);
            painter.drawImage(bitmap.rect(), picture);
        }
    }
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return;

    // Millimetres per bitmap pixel across the element. XS and YS scale these by the used share of
    // the bitmap; in the 200×100 example, ys is half of mmY.
    const double mmX = pixelsToMillimetres(g.width) / bitmap.width();
    const double mmY = pixelsToMillimetres(g.height) / bitmap.height();
    const double xs = usedWidth / bitmap.width() * mmX;
    const double ys = usedHeight / bitmap.height() * mmY;
    AddLine(QStringLiteral("<Item Type=\"Image\" X=\"") + num("%-4.2f", X) + QStringLiteral("\" Y=\"") + num("%-4.2f", Y)
            + QStringLiteral("\" Width=\"%1\" Height=\"%2\" LY=\"1\" XS=\"").arg(bitmap.width()).arg(bitmap.height())
            + num("%6.3f", xs) + QStringLiteral("\" YS=\"") + num("%6.3f", ys) + QStringLiteral("\" Cmp=\"")
            + (ImageCompression ? QStringLiteral("lzw") : QStringLiteral("None")) + QStringLiteral("\" CID=\"")
            + EscapeText(g.name) + QStringLiteral("\" DBR=\"%1\">").arg(DetailNumber()));
    ++m_pictureCounter;

    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // Saved as a 24-bit BMP in memory, then LZW-encoded only when ImageCompression is set, which
    // also picks the Cmp value written above.
    bitmap.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    if (ImageCompression)
        file = pdfLzwEncode(file);
    // Upper-case hexadecimal in slices of 2048 bytes, so each line holds up to 4096 characters;
    // 5000 bytes give lines of 4096, 4096 and 1808.
    for (qsizetype at = 0; at < file.size(); at += 2048)
        AddLine(QString::fromLatin1(file.mid(at, 2048).toHex().toUpper()));
    AddLine(QStringLiteral("</Item>"));
}

void TKRXDocumentFilter::ExportBand(QObject *band, double x, double y, double expansion)
{
    OpenPageIfNone();
    // The expansion is rounded and added to the band's height, so a height of 40 with an expansion
    // of 12.6 gives 53. x and y are written as given, unconverted.
    const int height = bandSize(band, "Height", false) + int(std::nearbyint(expansion));
    AddLine(QStringLiteral("<Item Type=\"Band\" X=\"") + num("%-4.2f", x) + QStringLiteral("\" Y=\"") + num("%-4.2f", y)
            + QStringLiteral("\" Width=\"%1\" Height=\"%2\" LY=\"1\" XS=\"").arg(bandSize(band, "Width", true)).arg(height)
            + num("%6.3f", 1.0) + QStringLiteral("\" YS=\"") + num("%6.3f", 1.0)
            + QStringLiteral("\" Cmp=\"none\" CID=\"") + EscapeText(band ? band->objectName() : QString())
            + QStringLiteral("\" DBR=\"%1\"></Item>").arg(DetailNumber()));
}

void TKRXDocumentFilter::Finish()
{
    // Makes sure a Page exists, so the closing tag below always has a start tag, even for a run
    // that printed nothing.
    OpenPageIfNone();
    AddLine(QStringLiteral("</Page>"));
    AddLine(QStringLiteral("</KXDocument>"));
    // Written with the process-wide encoding. Lines is then cleared, and the base Finish clears
    // Active.
    writeDocumentFile(FileName, encodeLines(Lines, TKRXMLSFilter::ProcessTextEncoding()), Owner);
    Lines.clear();
    TKRExportFilter::Finish();
}

// --- TKRXMLSFilter --------------------------------------------------------

TKRXMLSFilter::TKRXMLSFilter(QObject *owner) : TKRExportFilterComponent(TKRXDocumentFilter::staticMetaObject, owner) {}
TKRTextEncoding TKRXMLSFilter::TextEncoding() const { return xmlEncodingSetting(); }
// Writes the shared static, so setting it on one component changes it for every component and
// every later document.
void TKRXMLSFilter::SetTextEncoding(TKRTextEncoding encoding) { xmlEncodingSetting() = encoding; }
TKRTextEncoding TKRXMLSFilter::ProcessTextEncoding() { return xmlEncodingSetting(); }

} // namespace korvel
