/*
 * Keeps one embedded chart per element under a name unique among the charts alive in the process,
 * and draws it either on screen (PaintContent) or on the printed page (PrintAt). Both paths go
 * through RenderChart, which briefly places the chart in a scene and stretches the chart-pixel
 * rectangle into the target, going through an offscreen image when the print method is tpmBitmap.
 * PrintAt turns the element's native position and size into a device rectangle, lets OnPrint
 * change both rectangles, hands the element to the export filter, and draws only on the final pass
 * when a page canvas exists.
 */
#include "report/elements/chart.h"

#include "output/exportfilter.h"
#include "output/printer.h"
#include "report/report.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QSet>

namespace korvel {

namespace {
// Names of the embedded charts alive in this process, for unique numbers.
QSet<QString> &chartNames()
{
    // Shared by every instance; the destructor removes its name, so a freed number can be taken
    // again.
    static QSet<QString> names;
    return names;
}
} // namespace

TKRChart::TKRChart(Component *owner, QWidget *parent)
    : TKRPrintable(owner, parent), m_chart(std::make_unique<QChart>())
{
    // Takes the smallest free number: with KRDBChart1 and KRDBChart3 alive, the new chart gets
    // KRDBChart2.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("KRDBChart") + QString::number(n);
        if (!chartNames().contains(name)) {
            m_chartName = name;
            chartNames().insert(name);
            break;
        }
    }
    m_chart->setObjectName(m_chartName);
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setBackgroundRoundness(0);
    // The title is the class name with any namespace qualifiers cut off, so a subclass shows its
    // own name.
    m_chart->setTitle(QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1));
    SetBounds(x(), y(), 350, 200);
}

TKRChart::~TKRChart()
{
    chartNames().remove(m_chartName);
}

void TKRChart::RenderChart(QPainter &painter, const QRect &target, const QRect &chartRect) const
{
    if (target.isEmpty() || chartRect.isEmpty())
        return;
    // The scene deletes the items it still holds when it is destroyed, so the chart, owned by
    // m_chart, is removed again at the end.
    QGraphicsScene scene;
    QChart *chart = m_chart.get();
    // The chart is laid out at the source rectangle's size, so the part rendered is the whole
    // chart.
    chart->resize(chartRect.size());
    scene.addItem(chart);
    if (m_method == tpmBitmap) {
        // The bitmap path renders at chart-pixel size first; drawImage then stretches that image
        // over the target.
        QImage image(chartRect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        scene.render(&p, QRectF(QPointF(0, 0), chartRect.size()), QRectF(chartRect));
        p.end();
        painter.drawImage(target, image);
    } else {
        scene.render(&painter, QRectF(target), QRectF(chartRect));
    }
    scene.removeItem(chart);
}

void TKRChart::PrintAt(double offsetX, double offsetY)
{
    TCustomKorvelRep *report = RunReport();
    TKRPrinter *printer = Printer();
    if (!report || !printer)
        return;
    const double x = Size()->Native(TKRPrintableSize::iLeft) + offsetX;
    const double y = Size()->Native(TKRPrintableSize::iTop) + offsetY;
    const double w = Size()->Native(TKRPrintableSize::iWidth);
    const double h = Size()->Native(TKRPrintableSize::iHeight);
    // The corners are inclusive, hence the minus one on the right and bottom edges.
    QRect target(QPoint(printer->DeviceX(x), printer->DeviceY(y)), QPoint(printer->DeviceX(x + w) - 1, printer->DeviceY(y + h) - 1));
    const int zoom = std::max(1, Zoom());
    // Undoes the zoom: at zoom 200 a 700-pixel-wide element gives a 350-pixel chart. The max above
    // keeps a zero zoom from dividing by zero.
    QRect chartRect(0, 0, width() * 100 / zoom, height() * 100 / zoom);
    // The handler gets both rectangles by reference and may change them before export and drawing.
    if (OnPrint && report->EventsEnabled())
        OnPrint(this, target, chartRect);
    if (report->Exporting() && report->ExportFilter())
        report->ExportFilter()->AcceptGraphic(this, target.left(), target.top());
    if (report->FinalPass() && printer->PageCanvas())
        RenderChart(*printer->PageCanvas(), target, chartRect);
    TKRPrintable::PrintAt(offsetX, offsetY);
}

void TKRChart::PaintContent(QPainter &painter)
{
    const int zoom = std::max(1, Zoom());
    RenderChart(painter, rect(), QRect(0, 0, width() * 100 / zoom, height() * 100 / zoom));
}

} // namespace korvel
