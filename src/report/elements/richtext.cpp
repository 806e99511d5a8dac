/*
 * Prints rich text elements. LoadContent fills a QTextDocument from the element's own RTF, from
 * another element's RTF, or from a field's bytes. The document is then laid out at the printer's
 * resolution and printed line by line, starting at NextCharacter. PrintAt places as many whole
 * lines as fit the element's height, growing the parent band when AutoStretch allows, and records
 * where the next part must start; PrintNextPart wraps it to continue on later pages.
 * BeginElementRun resets NextCharacter and the export part counter, and during export each printed
 * part also goes to the filter as a picture.
 */
#include "report/elements/richtext.h"
#include "report/logging.h"

#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/band.h"
#include "report/elements/image.h"
#include "report/elements/rtf.h"
#include "report/exportshapes.h"
#include "report/report.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace korvel {

TKRCustomRichText::TKRCustomRichText(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_font(new TFont(this))
{
    // A font change is re-applied as the document's default font, so text without a font of its
    // own follows the element's Font.
    m_font->Changed = [this] { ApplyDefaultFont(); update(); };
    // With no margin, document coordinate 0 is the element's own edge, which the translate and
    // clip arithmetic in PrintAt relies on.
    m_document.setDocumentMargin(0);
    ApplyDefaultFont();
    SetBounds(x(), y(), 100, 60);
}

void TKRCustomRichText::ApplyDefaultFont()
{
    m_document.setDefaultFont(m_font->toQFont());
}

void TKRCustomRichText::BeginElementRun(TCustomKorvelRep *report)
{
    TKRPrintable::BeginElementRun(report);
    // A run starts from the first character, and its exported parts are numbered from 1.
    NextCharacter = 0;
    m_exportedParts = 0;
}

namespace {
// One laid-out line: its top in document coordinates, its height, and the document character
// position where it starts.
struct Line { double top; double height; int start; };

// The laid-out lines of the document at the given width (device pixels).
QList<Line> layoutLines(QTextDocument &doc, QPaintDevice *device, double width)
{
    // The layout takes the device's metrics, so line breaks and heights match what is drawn on the
    // page.
    doc.documentLayout()->setPaintDevice(device);
    doc.setTextWidth(width);
    QList<Line> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF br = doc.documentLayout()->blockBoundingRect(b);
        QTextLayout *layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            // The top is the block's top plus the line's offset in the block, and the start is
            // absolute, so lines compare directly across blocks.
            lines.append({br.top() + l.y(), l.height(), b.position() + l.textStart()});
        }
    }
    return lines;
}
} // namespace

bool TKRCustomRichText::PrintNextPart(double offsetX, double offsetY)
{
    const int characterBefore = NextCharacter;
    PrintAt(offsetX, offsetY);
    // A finished text counts as progress even when NextCharacter is unchanged; for example, a text
    // printed whole in one call leaves it at 0 before and after.
    return Finished || NextCharacter != characterBefore;
}

void TKRCustomRichText::PrintAt(double offsetX, double offsetY)
{
    TCustomKorvelRep *report = RunReport();
    TKRPrinter *printer = Printer();
    if (!report || !printer)
        return;
    // The document is reloaded only for a new or finished text, so continuation parts keep the
    // content loaded for the first part.
    if (NextCharacter == 0 || Finished)
        LoadContent();
    if (Finished)
        NextCharacter = 0;
    const double x = Size()->Native(TKRPrintableSize::iLeft) + offsetX;
    const double y = Size()->Native(TKRPrintableSize::iTop) + offsetY;
    const double w = Size()->Native(TKRPrintableSize::iWidth);
    double h = Size()->Native(TKRPrintableSize::iHeight);
    QPainter *canvas = printer->PageCanvas();
    QPaintDevice *device = canvas ? canvas->device() : nullptr;
    const QList<Line> lines = layoutLines(m_document, device, printer->DeviceWidth(w));
    int first = 0;
    // Skips the lines printed by earlier parts, stopping at the first line that starts at or after
    // NextCharacter.
    while (first < lines.size() && lines[first].start < NextCharacter)
        ++first;
    TKRCustomBand *band = ParentBand();
    // True when lines first to upTo-1 fit in the current height h; the half pixel absorbs rounding
    // of the device height.
    auto fits = [&](int upTo) {
        if (upTo <= first)
            return true;
        const double used = lines[upTo - 1].top + lines[upTo - 1].height - lines[first].top;
        return used <= printer->DeviceHeight(h) + 0.5;
    };
    int last = first;
    while (last < lines.size()) {
        if (fits(last + 1)) {
            ++last;
            continue;
        }
        const double bandHeight = band ? band->Size()->Native(TKRBandSize::iHeight) : 0;
        // A line that does not fit grows the band by 50 native units when the report still has
        // room for the band's height, its expansion so far and those 50. For example, a height of
        // 200 with an expansion of 100 needs at least 350 remaining. The same line is then tried
        // again against the taller h.
        if (m_autoStretch && band && report->RemainingSpace() >= std::nearbyint(50 + bandHeight + band->Expansion)) {
            band->Expansion += 50;
            h += 50;
            continue;
        }
        break;
    }
    if (last == first && first < lines.size() && !m_autoStretch)
        last = first; // nothing fits at all
    if (report->FinalPass() && canvas && last > first) {
        const double top = lines[first].top;
        const double bottom = lines[last - 1].top + lines[last - 1].height;
        canvas->save();
        // Shifting by -top puts the part's first line at the element's top, while the clip, in
        // document coordinates, hides the lines before and after this part.
        canvas->translate(printer->DeviceX(x), printer->DeviceY(y) - top);
        const QRectF clip(0, top, printer->DeviceWidth(w), bottom - top);
        canvas->setClipRect(clip);
        if (!Transparent())
            canvas->fillRect(clip, ToQColor(Color()));
        m_document.drawContents(canvas, clip);
        canvas->restore();
    }
    if (report->Exporting() && report->ExportFilter() && last > first)
        ExportRenderedPart(*report->ExportFilter(), *printer, x, y, w, lines[first].top,
                           lines[last - 1].top + lines[last - 1].height);
    // The remaining lines are kept for a later part only with AutoStretch inside a band; otherwise
    // they are not printed and the text counts as finished.
    if (m_autoStretch && band && last < lines.size()) {
        NextCharacter = lines[last].start;
        Finished = false;
    } else {
        NextCharacter = 0;
        Finished = true;
    }
    // The frame uses h, including any growth made above.
    if ((report->FinalPass() || report->Exporting()) && Frame()->AnyFrame())
        PrintFrame(x, y, w, h);
}

void TKRCustomRichText::ExportRenderedPart(TKRExportFilter &filter, TKRPrinter &printer, double x, double y,
                                           double w, double top, double bottom)
{
    // The filters know pictures, not documents: the part printed now goes
    // to them as a picture element of its own, at twice the page's
    // resolution so that its text stays legible when the filter scales it.
    constexpr int Scale = 2;
    const int deviceWidth = printer.DeviceWidth(w);
    // For example, a part from 40.0 to 100.3 is 61 device pixels high, giving an image of 122 rows
    // at Scale 2.
    const int deviceHeight = int(std::ceil(bottom - top));
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return;
    QImage image(deviceWidth * Scale, deviceHeight * Scale, QImage::Format_RGB32);
    image.fill(Transparent() ? Qt::white : ToQColor(Color()));
    {
        QPainter painter(&image);
        painter.scale(Scale, Scale);
        painter.translate(0, -top);
        m_document.drawContents(&painter, QRectF(0, top, deviceWidth, bottom - top));
    }
    // The picture element lives only for this call; its stretch setting lets the double-resolution
    // image fill the element's size.
    TKRImage picture;
    picture.setObjectName(objectName() + QLatin1Char('_') + QString::number(++m_exportedParts));
    picture.SetStretch(true);
    picture.Picture()->SetImage(image);
    // Element sizes are pixels of the 96-dpi reference device.
    const double dotsX = double(printer.DotsPerUnitX()), dotsY = double(printer.DotsPerUnitY());
    const double perNative = 96.0 / 254.0;
    // For example, 600 device pixels at 2 dots per unit are 300 units, which times 96/254 rounds
    // to 113 pixels.
    SetExportSize(picture, int(std::nearbyint(deviceWidth / dotsX * perNative)),
                  int(std::nearbyint(deviceHeight / dotsY * perNative)));
    filter.AcceptGraphic(&picture, printer.DeviceX(x), printer.DeviceY(y));
}

int TKRCustomRichText::MeasuredHeight()
{
    // Lays the text out without a paint device at the widget width and rounds the height up to
    // whole pixels.
    LoadContent();
    m_document.documentLayout()->setPaintDevice(nullptr);
    m_document.setTextWidth(width());
    return int(std::ceil(m_document.size().height()));
}

void TKRCustomRichText::PaintContent(QPainter &painter)
{
    LoadContent();
    painter.save();
    // The text is laid out at the unzoomed width and then scaled; at zoom 200, a 400-pixel-wide
    // element lays out 200 units and draws them across 400 pixels.
    painter.scale(Zoom() / 100.0, Zoom() / 100.0);
    m_document.setTextWidth(width() * 100.0 / Zoom());
    m_document.drawContents(&painter, QRectF(0, 0, width() * 100.0 / Zoom(), height() * 100.0 / Zoom()));
    painter.restore();
}

// --- TKRRichText --------------------------------------------------------------------------------

TKRRichText::TKRRichText(Component *owner, QWidget *parent) : TKRCustomRichText(owner, parent) {}

QByteArray TKRRichText::Rtf() const { return WriteRtf(m_document); }

void TKRRichText::SetRtf(const QByteArray &rtf)
{
    ReadRtf(rtf, m_document);
    update();
}

QStringList TKRRichText::Lines() const
{
    // WriteRtf emits only ASCII, so reading it as Latin-1 keeps every byte; each entry is one line
    // of the RTF source, not of the shown text.
    return QString::fromLatin1(Rtf()).split(QLatin1Char('\n'));
}

void TKRRichText::SetLines(const QStringList &lines)
{
    SetRtf(lines.join(QLatin1Char('\n')).toLatin1());
}

void TKRRichText::SetParentRichEdit(TKRRichText *other)
{
    if (other != this)
        m_parent = other;
}

void TKRRichText::LoadContent()
{
    // The parent's content passes through an RTF write and read, so only formatting those two
    // carry comes across; without a parent the document keeps its own content.
    if (m_parent && m_parent != this)
        ReadRtf(m_parent->Rtf(), m_document);
}

// --- TKRDBRichText ------------------------------------------------------------------------------

TKRDBRichText::TKRDBRichText(Component *owner, QWidget *parent) : TKRCustomRichText(owner, parent) {}

void TKRDBRichText::BeginElementRun(TCustomKorvelRep *report)
{
    TKRCustomRichText::BeginElementRun(report);
    // The field is looked up once per run and cleared at the run's end; an empty DataField or a
    // missing data set leaves it null.
    m_field = m_dataSet && !m_dataField.isEmpty() ? m_dataSet->FindField(m_dataField) : nullptr;
}

void TKRDBRichText::EndElementRun()
{
    m_field = nullptr;
    TKRCustomRichText::EndElementRun();
}

void TKRDBRichText::LoadContent()
{
    // Outside printing, the designer shows the field name, or the element's name when no field is
    // set.
    if (!Printing()) {
        m_document.setPlainText(m_dataField.isEmpty() ? objectName() : m_dataField);
        return;
    }
    QByteArray bytes;
    try {
        if (m_field && m_dataSet && m_dataSet->Active())
            bytes = m_field->AsBytes();
    } catch (const std::exception &e) {
        qCInfo(lcKorvelReport) << objectName() << "prints no text:" << e.what();
        bytes.clear();
    }
    // Empty bytes, from a missing field, an inactive data set or a failed read, give an empty
    // document; bytes that are not RTF print as UTF-8 plain text.
    ReadRtf(bytes, m_document);
}

} // namespace korvel
