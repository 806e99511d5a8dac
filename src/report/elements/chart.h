#pragma once

#include "report/printable.h"

#include <QRect>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace korvel {

// A chart drawn by the chart pack, rendered as a picture of its own
// rectangle and stretched over the element.
class TKRChart : public TKRPrintable
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKREnums::TTeePrintMethod TeePrintMethod READ TeePrintMethod WRITE SetTeePrintMethod)
    Q_CLASSINFO("default:TeePrintMethod", "tpmMetafile")

public:
    using TKRChartPrintEvent = std::function<void(TKRChart *sender, QRect &paperRect, QRect &chartRect)>;

    Q_INVOKABLE explicit TKRChart(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TKRChart() override;

    QChart *Chart() const { return m_chart.get(); }
    // The embedded chart's name: "KRDBChart" with the smallest free number.
    QString ChartName() const { return m_chartName; }
    TTeePrintMethod TeePrintMethod() const { return m_method; }
    void SetTeePrintMethod(TTeePrintMethod method) { m_method = method; }
    TKRChartPrintEvent OnPrint;

    // Draws the chart's rectangle (chart pixels) stretched into target.
    void RenderChart(QPainter &painter, const QRect &target, const QRect &chartRect) const;
    void PrintAt(double offsetX, double offsetY) override;

protected:
    void PaintContent(QPainter &painter) override;

private:
    std::unique_ptr<QChart> m_chart;
    QString m_chartName;
    TTeePrintMethod m_method = tpmMetafile;
};

} // namespace korvel
