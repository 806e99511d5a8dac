/*
 * Implements the group header band. The constructor fixes its type to group header, and changing
 * the footer or master rebuilds and re-arranges the owning report's band list unless the report is
 * still loading. AttachToReport falls back to the report as master when none was set.
 */
#include "report/group.h"

#include "expr/evaluator.h"
#include "report/controllerband.h"
#include "report/report.h"

namespace korvel {

TKRGroup::TKRGroup(Component *owner, QWidget *parent)
    : TKRCustomBand(owner, parent), m_evaluator(std::make_unique<TKREvaluator>())
{
    // Set on the field directly because SetBandType is overridden to do nothing.
    m_bandType = rbGroupHeader;
    PlaceOnParent();
}

TKRGroup::~TKRGroup() = default;

TKRBand *TKRGroup::FooterBand() const
{
    return qobject_cast<TKRBand *>(m_footer.data());
}

void TKRGroup::SetFooterBand(TKRBand *band)
{
    m_footer = band;
    if (band)
        band->SetBandType(rbGroupFooter);
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

void TKRGroup::SetMaster(QObject *master)
{
    // A null master is accepted and clears it; any other kind is ignored.
    if (master && !qobject_cast<TCustomKorvelRep *>(master) && !qobject_cast<TKRControllerBand *>(master))
        return;
    m_master = master;
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

void TKRGroup::AttachToReport(TCustomKorvelRep *report)
{
    TKRCustomBand::AttachToReport(report);
    if (report && !m_master)
        m_master = report;
}

} // namespace korvel
