/*
 * Answers the function library's questions from the last report in RunningReports(), which
 * RunningReport treats as the newest. A process-wide map keeps each group band's latest print
 * decision for GROUPPRINTED. The map is keyed by band pointer, but lookups go by object name and
 * skip bands that have been deleted.
 */
#include "engine/runninghost.h"

#include "engine/engine.h"
#include "engine/generation.h"
#include "output/krerror.h"
#include "expr/evaluator.h"
#include "platform/data/dataset.h"
#include "report/band.h"
#include "report/controller.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"
#include "report/units.h"

#include <QHash>
#include <QPointer>

#include <cmath>

namespace korvel {

namespace {
struct Decision
{
    // A QPointer becomes null once the band is deleted; that null marks a stale entry for pruning
    // and lookup. The key pointer itself is never dereferenced.
    QPointer<TKRCustomBand> band;
    bool printed = false;
};

QHash<const TKRCustomBand *, Decision> &decisions()
{
    static QHash<const TKRCustomBand *, Decision> map;
    return map;
}
} // namespace

void RecordPrintDecision(TKRCustomBand *band, bool printed)
{
    auto &map = decisions();
    // Bands that are gone drop out now and then, so the map stays small.
    if (map.size() > 256)
        map.removeIf([](const auto &it) { return it.value().band.isNull(); });
    map.insert(band, Decision{band, printed});
}

std::optional<bool> LastPrintDecision(const QString &bandName)
{
    // The name is compared case-insensitively. The first live match found in hash order gives the
    // answer.
    for (const Decision &d : decisions())
        if (d.band && d.band->objectName().compare(bandName, Qt::CaseInsensitive) == 0)
            return d.printed;
    return std::nullopt;
}

TCustomKorvelRep *TKREngineReportHost::RunningReport()
{
    const QList<TCustomKorvelRep *> running = RunningReports();
    return running.isEmpty() ? nullptr : running.last();
}

std::optional<int> TKREngineReportHost::PageNumber()
{
    if (TCustomKorvelRep *r = RunningReport())
        return r->Run().pageCount;
    return std::nullopt;
}

std::optional<int> TKREngineReportHost::DetailCount()
{
    TCustomKorvelRep *r = RunningReport();
    if (!r)
        return std::nullopt;
    TDataSet *ds = r->DataSet();
    // While a report runs, a missing or inactive dataset gives 0 rather than nullopt.
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

std::optional<int> TKREngineReportHost::DetailNo()
{
    if (TCustomKorvelRep *r = RunningReport())
        return r->MainController()->DetailNumber;
    return std::nullopt;
}

std::optional<int> TKREngineReportHost::ColumnNo()
{
    if (TCustomKorvelRep *r = RunningReport())
        return r->Run().CurrentColumn;
    return std::nullopt;
}

std::optional<int> TKREngineReportHost::VertPrintPos()
{
    if (TCustomKorvelRep *r = RunningReport())
        return int(std::nearbyint(r->Run().CurrentY));
    return std::nullopt;
}

std::optional<int> TKREngineReportHost::Pixels(double value)
{
    TCustomKorvelRep *r = RunningReport();
    if (!r)
        return std::nullopt;
    // The author wrote the number in the report's own unit, not in the
    // tenths of a millimetre the run switches to.
    TKRUnitScale scale;
    const TKRGeneration *run = TKRGeneration::Of(r);
    scale.units = run ? TKRUnit(run->SavedUnits()) : r->Units();
    scale.zoom = r->Zoom();
    scale.fontSize = std::abs(r->Font()->Size());
    const double native = UnitsToNative(value, scale, true);
    // The division by 254/96 treats native as tenths of a millimetre and converts it to pixels at
    // 96 per inch. For example, 254 native at zoom 100 gives 96, and at zoom 200 it gives 192.
    return int(std::nearbyint(native / (254.0 / 96.0) * r->Zoom() / 100.0));
}

bool TKREngineReportHost::NewPage()
{
    TCustomKorvelRep *r = RunningReport();
    TKRGeneration *run = r ? TKRGeneration::Of(r) : nullptr;
    if (!run)
        return false;
    // An EKRError raised by the page break reaches the library as false instead of propagating.
    try {
        run->NewPageRequested();
    } catch (const EKRError &) {
        return false;
    }
    return true;
}

std::optional<bool> TKREngineReportHost::GroupPrinted(const QString &bandName)
{
    // A recorded decision comes first. A group band of that name that exists in a running report
    // but has not yet been decided answers false. An unknown name gives nullopt.
    if (std::optional<bool> printed = LastPrintDecision(bandName))
        return printed;
    for (TCustomKorvelRep *r : RunningReports())
        for (TKRCustomBand *b : r->BandList())
            if (qobject_cast<TKRGroup *>(b) && b->objectName().compare(bandName, Qt::CaseInsensitive) == 0)
                return false;
    return std::nullopt;
}

void TKREngineReportHost::ResetExpression(const QString &elementName)
{
    const QList<TCustomKorvelRep *> running = RunningReports();
    // Reports are searched newest first, and only the first element with a matching name has its
    // aggregates reset.
    for (auto it = running.crbegin(); it != running.crend(); ++it)
        for (TKRPrintable *e : (*it)->findChildren<TKRPrintable *>())
            if (e->objectName().compare(elementName, Qt::CaseInsensitive) == 0) {
                e->ResetAggregates();
                return;
            }
}

} // namespace korvel
