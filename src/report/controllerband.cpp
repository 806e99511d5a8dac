/*
 * Implements the bands that run a nested loop. Each band owns a controller built by a factory that
 * its subclass passes in, and keeps a master link that decides which loop drives it. Loop and
 * strings bands also keep an entry in the report's function table under the band's own name.
 * Changing master, print-before, header or footer rebuilds and rearranges the report's band list,
 * except while the report is loading. The sub-detail wraps a TKRController and forwards dataset,
 * print-if-empty, header and footer to it, and a small QObject turns header and footer on or off
 * by creating or deleting bands.
 */
#include "report/controllerband.h"

#include "expr/environment.h"
#include "report/report.h"

namespace korvel {

TKRControllerBand::TKRControllerBand(Component *owner, QWidget *parent, const ControllerFactory &createController)
    : TKRCustomBand(owner, parent)
{
    // Every controller band is typed as a sub-detail here; SetBandType is overridden to do
    // nothing, so later calls leave this type unchanged.
    m_bandType = rbSubDetail;
    // The factory receives this band while the subclass part is not yet built; subclasses later
    // downcast Controller() to the type their own factory returned.
    m_controller = createController(this);
    // A rename moves the function entry: a band that has an entry, or could have one, deletes its
    // old name and registers under the new one.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (!m_registeredName.isEmpty() || HasLoopValue()) {
            UnregisterLoopValue();
            RegisterLoopValue();
        }
    });
}

TKRControllerBand::~TKRControllerBand()
{
    // Drops this band's function entry so the report's table keeps no name for a destroyed band.
    UnregisterLoopValue();
}

void TKRControllerBand::SetMaster(QObject *master)
{
    // Only a report, another controller band or null is accepted; any other object leaves the
    // master unchanged.
    if (master && !qobject_cast<TCustomKorvelRep *>(master) && !qobject_cast<TKRControllerBand *>(master))
        return;
    // Walks up the chain of masters; reaching this band would form a cycle, so such a master is
    // rejected. The walk stops after at most 10000 steps.
    int guard = 0;
    for (QObject *m = master; m && guard < 10000; ++guard) {
        if (m == this)
            return;
        auto *band = qobject_cast<TKRControllerBand *>(m);
        m = band ? band->Master() : nullptr;
    }
    m_master = master;
    // A new master changes which loop the band belongs to, so the report's band list and layout
    // are rebuilt.
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

void TKRControllerBand::SetPrintBefore(bool on)
{
    m_printBefore = on;
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

void TKRControllerBand::AttachToReport(TCustomKorvelRep *report)
{
    // Moving to another report drops the entry in the old report first, because RegisterLoopValue
    // only replaces an old entry within the same report.
    if (report != m_registeredIn)
        UnregisterLoopValue();
    TKRCustomBand::AttachToReport(report);
    m_controller->SetReport(report);
    // A band without a master is driven by the report's own loop.
    if (report && !m_master)
        m_master = report;
    RegisterLoopValue();
}

void TKRControllerBand::RegisterLoopValue()
{
    TCustomKorvelRep *r = Report();
    // Nothing is registered for a band without a loop value, off a report, when the report has no
    // function table, or when the band has no name.
    if (!HasLoopValue() || !r || !r->Functions() || objectName().isEmpty())
        return;
    // Replaces an earlier entry in the same report, for example after a rename or a new count; a
    // loop band with PrintCount 5 then registers the text "5".
    if (!m_registeredName.isEmpty() && m_registeredIn == r)
        r->Functions()->DeleteEntry(m_registeredName);
    r->Functions()->AddEntry(objectName(), LoopValueText());
    m_registeredName = objectName();
    m_registeredIn = r;
}

void TKRControllerBand::UnregisterLoopValue()
{
    // m_registeredIn is a QPointer, so a report that has been destroyed reads as null and no
    // deletion is tried.
    if (m_registeredIn && !m_registeredName.isEmpty() && m_registeredIn->Functions())
        m_registeredIn->Functions()->DeleteEntry(m_registeredName);
    m_registeredName.clear();
    m_registeredIn = nullptr;
}

// --- TKRSubDetailGroupBands ------------------------------------------------------------

TKRSubDetailGroupBands::TKRSubDetailGroupBands(TKRSubDetail *owner) : QObject(owner), m_subDetail(owner) {}

bool TKRSubDetailGroupBands::HasHeader() const { return m_subDetail->HeaderBand() != nullptr; }
bool TKRSubDetailGroupBands::HasFooter() const { return m_subDetail->FooterBand() != nullptr; }

void TKRSubDetailGroupBands::SetHasHeader(bool on)
{
    TCustomKorvelRep *r = m_subDetail->Report();
    // Turning on creates a group-header band through the report, and only when none exists and the
    // sub-detail lies on a report; turning off deletes the band, and the QPointer in the
    // sub-detail then reads null.
    if (on && !HasHeader() && r)
        m_subDetail->SetHeaderBand(r->CreateBand(rbGroupHeader));
    else if (!on && HasHeader())
        delete m_subDetail->HeaderBand();
}

void TKRSubDetailGroupBands::SetHasFooter(bool on)
{
    TCustomKorvelRep *r = m_subDetail->Report();
    if (on && !HasFooter() && r)
        m_subDetail->SetFooterBand(r->CreateBand(rbGroupFooter));
    else if (!on && HasFooter())
        delete m_subDetail->FooterBand();
}

// --- TKRSubDetail -----------------------------------------------------------------------

TKRSubDetail::TKRSubDetail(Component *owner, QWidget *parent)
    : TKRControllerBand(owner, parent,
                        [](TKRControllerBand *band) { return std::make_unique<TKRController>(band); }),
      OnNeedData(static_cast<TKRController *>(Controller())->OnNeedData),
      m_bands(new TKRSubDetailGroupBands(this))
{
    // The sub-detail band is the detail of its own controller, so that controller's loop prints
    // this band.
    SubController()->SetDetail(this);
    PlaceOnParent();
}

TKRController *TKRSubDetail::SubController() const
{
    return static_cast<TKRController *>(Controller());
}

TDataSet *TKRSubDetail::DataSet() const { return SubController()->DataSet(); }
void TKRSubDetail::SetDataSet(TDataSet *dataSet) { SubController()->SetDataSet(dataSet); }
bool TKRSubDetail::PrintIfEmpty() const { return SubController()->PrintIfEmpty(); }
void TKRSubDetail::SetPrintIfEmpty(bool on) { SubController()->SetPrintIfEmpty(on); }

void TKRSubDetail::SetHeaderBand(TKRCustomBand *band)
{
    if (band == this)
        return;
    // The band is retyped to rbGroupHeader and handed to the controller, which uses it as this
    // loop's header.
    m_header = band;
    if (band)
        band->SetBandType(rbGroupHeader);
    SubController()->SetHeader(band);
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

void TKRSubDetail::SetFooterBand(TKRCustomBand *band)
{
    if (band == this)
        return;
    m_footer = band;
    if (band)
        band->SetBandType(rbGroupFooter);
    SubController()->SetFooter(band);
    if (TCustomKorvelRep *r = Report(); r && !r->IsLoading()) {
        r->RebuildBandList();
        r->ArrangeBands();
    }
}

// --- TKRLoopBand / TKRStringsBand -----------------------------------------------------------

TKRLoopBand::TKRLoopBand(Component *owner, QWidget *parent)
    : TKRControllerBand(owner, parent,
                        [](TKRControllerBand *band) { return std::make_unique<TKRLoopController>(band); })
{
    PlaceOnParent();
}

TKRLoopController *TKRLoopBand::LoopController() const
{
    return static_cast<TKRLoopController *>(Controller());
}

int TKRLoopBand::PrintCount() const { return LoopController()->PrintCount; }

void TKRLoopBand::SetPrintCount(int count)
{
    LoopController()->PrintCount = count;
    // The loop value text is the count, so the function entry is registered again to carry the new
    // number.
    RegisterLoopValue();
}

TKRStringsBand::TKRStringsBand(Component *owner, QWidget *parent)
    : TKRControllerBand(owner, parent,
                        [](TKRControllerBand *band) { return std::make_unique<TKRStringsController>(band); })
{
    PlaceOnParent();
}

TKRStringsController *TKRStringsBand::StringsController() const
{
    return static_cast<TKRStringsController *>(Controller());
}

QStringList TKRStringsBand::Items() const { return StringsController()->Items; }
// No re-registration is needed here because a strings band's loop value text does not depend on
// its items.
void TKRStringsBand::SetItems(const QStringList &items) { StringsController()->Items = items; }

} // namespace korvel
