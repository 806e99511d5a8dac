/*
 * Stores and streams pictures and prints them as fixed or data-bound image elements. TPicture
 * holds one QImage, notifies its owner through Changed and serialises to a class-name prefix
 * followed by a size-prefixed BMP. DrawPicture is shared by design painting and printing, and
 * either stretches the picture or places it at its natural size. TKRImage owns a TPicture.
 * TKRDBImage looks up its field at run start, decodes the field's bytes on each use and forgets
 * the field at run end.
 */
#include "report/elements/image.h"
#include "report/logging.h"

#include "report/elements/graphicprint.h"
#include "output/export/pdfexportsupport.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "report/report.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace korvel {

// --- TPicture ----------------------------------------------------------------------------

void TPicture::SetImage(const QImage &image)
{
    m_image = image;
    // Changed is optional; with no callback set, the image is stored silently.
    if (Changed)
        Changed();
}

QByteArray SizedBitmapBytes(const QImage &image)
{
    if (image.isNull())
        return {};
    // The image is written as BMP and prefixed with its byte count as a 4-byte little-endian
    // integer, so a 1000-byte BMP yields 1004 bytes.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(quint32(bmp.size()), data.data());
    return data + bmp;
}

QByteArray TPicture::ToData() const
{
    if (m_image.isNull())
        return {};
    const QByteArray name("TBitmap");
    // The layout is one length byte, the class name, then the sized bitmap: 1 + 7 bytes for
    // "TBitmap" before the data.
    return char(name.size()) + name + SizedBitmapBytes(m_image);
}

bool TPicture::LoadFromData(const QByteArray &data)
{
    // Empty data clears the picture and counts as success.
    if (data.isEmpty()) {
        SetImage(QImage());
        return true;
    }
    const int nameLength = quint8(data.at(0));
    // Fails when the length byte claims more bytes than exist; the name itself is skipped without
    // being compared.
    if (data.size() < 1 + nameLength)
        return false;
    QByteArray rest = data.mid(1 + nameLength);
    // Most graphics write their byte count first; accept data without it too.
    if (rest.size() >= 4) {
        const quint32 size = qFromLittleEndian<quint32>(rest.constData());
        // The 4-byte prefix is stripped only when it equals the remaining length exactly, e.g.
        // 1004 bytes holding 1000; otherwise all the bytes go to the decoder.
        if (size == quint32(rest.size() - 4))
            rest = rest.mid(4);
    }
    return LoadFromBytes(rest);
}

bool TPicture::LoadFromBytes(const QByteArray &bytes)
{
    QImage image;
    // QImage chooses the decoder from the data; on failure the current picture is kept and false
    // is returned.
    if (!image.loadFromData(bytes))
        return false;
    SetImage(image);
    return true;
}

QList<DefinedProperty> TPicture::definedProperties()
{
    DefinedProperty data;
    data.name = QStringLiteral("Data");
    // An empty picture writes a null variant, so nothing is stored for it.
    data.write = [this]() -> QVariant {
        if (m_image.isNull())
            return {};
        return ToData();
    };
    // Reading does not report whether the bytes could be decoded.
    data.read = [this](const QVariant &v) { LoadFromData(v.toByteArray()); };
    return {data};
}

void DrawPicture(QPainter &painter, const QImage &image, const QRect &target, bool stretch, bool center,
                 double dotsPerPixelX, double dotsPerPixelY)
{
    if (image.isNull() || target.isEmpty())
        return;
    painter.save();
    // Stretching scales the picture to fill target, without keeping its aspect ratio.
    if (stretch) {
        painter.drawImage(target, image);
    } else {
        painter.setClipRect(target);
        // Unstretched, the picture keeps its natural size, converted by the dots per picture
        // pixel, and is clipped to target.
        const QSizeF natural(image.width() * dotsPerPixelX, image.height() * dotsPerPixelY);
        QPointF topLeft = target.topLeft();
        // Centering can give a negative offset: a picture 140 wide in a target 100 wide starts 20
        // to its left, and the clip trims both sides.
        if (center)
            topLeft += QPointF((target.width() - natural.width()) / 2.0, (target.height() - natural.height()) / 2.0);
        painter.drawImage(QRectF(topLeft, natural), image);
    }
    painter.restore();
}

namespace {
// Picture pixels are screen pixels: 96 per inch.
double dotsPerPicturePixel(long double dotsPerUnit) { return 1.0 / 96.0 * 254.0 * double(dotsPerUnit); }
} // namespace

// --- TKRImage ------------------------------------------------------------------------------

TKRImage::TKRImage(Component *owner, QWidget *parent) : TKRPrintable(owner, parent), m_picture(new TPicture(this))
{
    // Every picture change goes through PictureChanged, which may resize the element.
    m_picture->Changed = [this] { PictureChanged(); };
    SetBounds(x(), y(), 105, 105);
}

void TKRImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    // Re-runs sizing, so turning AutoSize on fits the element at once.
    PictureChanged();
}

void TKRImage::PictureChanged()
{
    if (m_autoSize && !m_picture->IsEmpty())
        SetBounds(x(), y(), m_picture->Image().width() * Zoom() / 100, m_picture->Image().height() * Zoom() / 100);
    update();
}

bool TKRImage::DescribeForExport(TKRDocumentGraphic &g) const
{
    g.kind = TKRDocumentGraphic::Image;
    g.stretch = m_stretch;
    g.picture = m_picture->Image();
    g.pictureIsBitmap = true;
    return true;
}

void TKRImage::PrintAt(double offsetX, double offsetY)
{
    const auto print = startGraphicPrint(*this, offsetX, offsetY);
    if (!print)
        return;
    if (print->canvas)
        DrawPicture(*print->canvas, m_picture->Image(), print->rect, m_stretch, m_center,
                    dotsPerPicturePixel(print->printer->DotsPerUnitX()),
                    dotsPerPicturePixel(print->printer->DotsPerUnitY()));
    TKRPrintable::PrintAt(offsetX, offsetY);
}

void TKRImage::PaintContent(QPainter &painter)
{
    if (m_picture->IsEmpty()) {
        painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
        // An empty picture shows a grey dashed outline, shrunk by one pixel so its right and
        // bottom edges stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    DrawPicture(painter, m_picture->Image(), rect(), m_stretch, m_center, Zoom() / 100.0, Zoom() / 100.0);
}

// --- TKRDBImage -----------------------------------------------------------------------------

TKRDBImage::TKRDBImage(Component *owner, QWidget *parent) : TKRPrintable(owner, parent)
{
    SetBounds(x(), y(), 105, 105);
}

void TKRDBImage::BeginElementRun(TCustomKorvelRep *report)
{
    TKRPrintable::BeginElementRun(report);
    // The field is looked up again at each run start; a missing data set or an empty field name
    // leaves it null.
    m_field = nullptr;
    if (m_dataSet && !m_dataField.isEmpty())
        m_field = m_dataSet->FindField(m_dataField);
}

void TKRDBImage::EndElementRun()
{
    // Clearing the field at run end keeps the pointer from outliving the run.
    m_field = nullptr;
    TKRPrintable::EndElementRun();
}

QImage TKRDBImage::CurrentImage() const
{
    // No field, no data set or an inactive data set gives a null image, which DrawPicture skips.
    if (!m_field || !m_dataSet || !m_dataSet->Active())
        return {};
    // Bytes that fail to decode also give a null image, and exceptions raised while reading the
    // field are logged and likewise produce none.
    try {
        QImage image;
        image.loadFromData(m_field->AsBytes());
        return image;
    } catch (const std::exception &e) {
        qCInfo(lcKorvelReport) << objectName() << "prints no picture:" << e.what();
        return {};
    }
}

bool TKRDBImage::DescribeForExport(TKRDocumentGraphic &g) const
{
    g.kind = TKRDocumentGraphic::DBImage;
    g.stretch = m_stretch;
    // hasField reflects only whether a field name is set, not whether the field was found.
    g.hasField = !m_dataField.trimmed().isEmpty();
    g.picture = CurrentImage();
    g.pictureIsBitmap = true;
    return true;
}

void TKRDBImage::PrintAt(double offsetX, double offsetY)
{
    const auto print = startGraphicPrint(*this, offsetX, offsetY);
    if (!print)
        return;
    if (print->canvas) {
        // The background is filled with the element colour before the picture, so an empty field
        // still prints a coloured box.
        print->canvas->fillRect(print->rect, ToQColor(Color()));
        DrawPicture(*print->canvas, CurrentImage(), print->rect, m_stretch, m_center,
                    dotsPerPicturePixel(print->printer->DotsPerUnitX()),
                    dotsPerPicturePixel(print->printer->DotsPerUnitY()));
    }
    TKRPrintable::PrintAt(offsetX, offsetY);
}

int TKRDBImage::MeasuredHeight()
{
    const QImage image = CurrentImage();
    // Gives the current image's height in its own pixels, or the element height when there is no
    // picture.
    return image.isNull() ? height() : image.height();
}

void TKRDBImage::PaintContent(QPainter &painter)
{
    painter.setPen(QColor(128, 128, 128));
    // The design view shows the field name, or the object name when no field is set.
    painter.drawText(rect(), Qt::AlignCenter, m_dataField.isEmpty() ? objectName() : m_dataField);
}

} // namespace korvel
