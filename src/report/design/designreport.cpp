/*
 * Wraps every run of the base report in a setup and cleanup pair. RunSetup saves the report's
 * event handlers, options and margins, begins each design element's run and installs hooks on the
 * report and on the designable bands. It may also count the pages beforehand with a full hidden
 * generation. During the run those hooks send script events, band print decisions and label
 * counting through this class, and then call the handlers they replaced. RunCleanup undoes the
 * setup in one place, and nested setups are counted so that only the outermost cleanup restores
 * state. Script errors raised mid-run are held back and shown by FinishRunWithError once the run
 * is over.
 */
#include "report/design/designreport.h"

#include "expr/evaluator.h"
#include "output/krerror.h"
#include "output/printer.h"
#include "platform/userprompt.h"
#include "report/controllerband.h"
#include "report/design/designelement.h"
#include "report/design/designowner.h"
#include "report/design/labelsheets.h"
#include "report/elements/textelements.h"
#include "report/group.h"
#include "report/printable.h"
#include "script/scriptinterpreter.h"

#include <QApplication>
#include <QPainter>
#include <QPrinterInfo>

#include <cmath>

namespace korvel {

namespace {

// Process-wide list of reports between RunSetup and DoRunCleanup. QPointer entries turn null if a
// report is destroyed, so readers must skip nulls, as DesignReportsInRun does.
QList<QPointer<TDesignKorvelReport>> &reportsInRun()
{
    static QList<QPointer<TDesignKorvelReport>> list;
    return list;
}

// Every designable element lying on the report or one of its bands.
QList<TKRDesignElement *> designElementsOf(const QWidget *report)
{
    QList<TKRDesignElement *> list;
    // findChildren searches at every depth, so elements placed on bands are found as well as those
    // placed directly on the report.
    for (QObject *o : report->findChildren<QObject *>())
        if (TKRDesignElement *e = TKRDesignElement::from(o))
            list.append(e);
    return list;
}

// Height of a page footer plus every child band chained below it, in native units. For example, a
// footer of 100 with one child of 50 gives 150. The guard stops after 1000 children, so a
// ChildBand link that loops back cannot spin forever.
double pageFooterChainHeight(TKRCustomBand *band)
{
    double h = band->Size()->Native(TKRBandSize::iHeight);
    int guard = 0;
    for (TKRCustomBand *c = band->ChildBand(); c && guard < 1000; c = c->ChildBand(), ++guard)
        h += c->Size()->Native(TKRBandSize::iHeight);
    return h;
}

} // namespace

// The report's own handlers, held while the run hooks are in place. The hooks call them after the
// script event, and RemoveRunHooks puts them back.
struct TDesignKorvelReport::SavedReportEvents
{
    TKRReportBeforePrintEvent beforePrint;
    TKRReportNotifyEvent startPage;
    TKRReportNotifyEvent endPage;
    TNotifyEvent afterPrint;
    TNotifyEvent afterPreview;
};

// All per-run state, created fresh by the outermost RunSetup and dropped by DoRunCleanup. The
// flags record which setup steps actually ran, so cleanup undoes only those after an early return
// or an exception in DoRunSetup.
struct TDesignKorvelReport::RunSetupState
{
    SavedReportEvents events;
    TKRLabelSheet labels;
    QPointer<TKRCustomBand> temporarySummary;
    double topMargin = 0;
    double bottomMargin = 0;
    double leftMargin = 0;
    bool marginsSaved = false;
    TKRReportOptions options;
    // Enabled state of each NotOnFirstPage page footer before ApplyPageFooterRule starts switching
    // it per page; restored in RemoveRunHooks.
    QList<QPair<QPointer<TKRCustomBand>, bool>> footersEnabled;
    QList<QPointer<TKRCustomBand>> hookedBands;
    // A row-space band that is not designable gets its own hook.
    QPointer<TKRCustomBand> plainRowSpace;
    TKRCustomBand::TKRBandBeforePrintEvent plainRowSpaceBeforePrint;
    bool hooksInstalled = false;
    bool elementsBegun = false;
};

// --- construction and properties ------------------------------------------------------------------------

TDesignKorvelReport::TDesignKorvelReport(Component *owner, QWidget *parent)
    : TEKorvelRep(owner, parent), m_background(new TKRDesignBitmap(this))
{
    // Repaints the design surface whenever the background picture changes.
    m_background->Changed = [this] { update(); };
}

TDesignKorvelReport::~TDesignKorvelReport()
{
    reportsInRun().removeAll(this);
}

void TDesignKorvelReport::SetScript(const QStringList &script)
{
    m_script = script;
    update();
    for (TKRCustomBand *band : findChildren<TKRCustomBand *>())
        band->update();
}

QString TDesignKorvelReport::PrinterName() const
{
    // A negative index means no printer is chosen. value() returns an empty name when the index is
    // past the end of the current printer list.
    const int index = PrinterSettings()->PrinterIndex();
    if (index < 0)
        return {};
    return QPrinterInfo::availablePrinterNames().value(index);
}

void TDesignKorvelReport::SetPrinterName(const QString &name)
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // Matches ignoring case. An unknown name leaves the current printer index unchanged.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            PrinterSettings()->SetPrinterIndex(i);
            return;
        }
}

void TDesignKorvelReport::SetDesignBackgroundDX(int dx)
{
    m_backgroundDX = dx;
    update();
}

void TDesignKorvelReport::SetDesignBackgroundDY(int dy)
{
    m_backgroundDY = dy;
    update();
}

void TDesignKorvelReport::SetDesignOwner(TKRDesignOwner *owner)
{
    m_designOwner = owner;
    // When the owner is also a QObject, the QPointer guard notices its deletion, so DesignOwner
    // then yields null. An owner that is not a QObject is returned as given.
    auto *object = dynamic_cast<QObject *>(owner);
    m_designOwnerGuard = object;
    m_designOwnerIsObject = object != nullptr;
}

TKRDesignOwner *TDesignKorvelReport::DesignOwner() const
{
    if (m_designOwnerIsObject && !m_designOwnerGuard)
        return nullptr;
    return m_designOwner;
}

void TDesignKorvelReport::ResetDesign()
{
    m_script.clear();
    // Clears the links between bands, groups, sub-details and expressions before the page, label
    // and frame settings go back to their defaults.
    for (QObject *o : findChildren<QObject *>()) {
        if (auto *child = qobject_cast<TKRChildBand *>(o))
            child->SetParentBand(nullptr);
        if (auto *group = qobject_cast<TKRGroup *>(o)) {
            group->SetFooterBand(nullptr);
            group->SetMaster(nullptr);
        }
        if (auto *sub = qobject_cast<TKRSubDetail *>(o))
            sub->SetFooterBand(nullptr);
        if (auto *controllerBand = qobject_cast<TKRControllerBand *>(o))
            controllerBand->SetMaster(nullptr);
        if (auto *band = qobject_cast<TKRCustomBand *>(o))
            band->SetLinkBand(nullptr);
        if (auto *expression = qobject_cast<TKRExpr *>(o))
            expression->SetMaster(nullptr);
    }
    Page()->SetColumns(1);
    LabelSettings()->SetFirstLabel(0);
    SetReportTitle(QString());
    SetDescription(QStringList());
    TKRFrame *frame = Frame();
    frame->SetWidth(1);
    frame->SetDrawTop(false);
    frame->SetDrawBottom(false);
    frame->SetDrawLeft(false);
    frame->SetDrawRight(false);
    update();
}

// --- script ------------------------------------------------------------------------------------------

TKRDataSetList *TDesignKorvelReport::ScriptDataSets(TKRDataSetList &fallback)
{
    // When Available() is false, the script sees the run's own dataset list. Otherwise the list is
    // gathered into the caller's fallback, with the owner's datasets added and nulls and
    // duplicates skipped. The returned pointer is only valid while fallback lives.
    if (!Available())
        return &Run().dataSets;
    fallback = GatherDataSets();
    if (TKRDesignOwner *owner = DesignOwner())
        for (TDataSet *ds : owner->KnownDataSets())
            if (ds && !fallback.contains(ds))
                fallback.append(ds);
    return &fallback;
}

// Runs the script section for component and event. It yields nullopt for a null or unnamed
// component, disabled scripts, an empty section, a BeforeExecuteScript veto or an error.
std::optional<TKREvValue> TDesignKorvelReport::ScriptEvent(QObject *component, const QString &event)
{
    if (!component)
        return std::nullopt;
    if (TKRDesignOwner *owner = DesignOwner(); owner && !owner->ScriptsEnabled())
        return std::nullopt;
    const QString name = component->objectName();
    if (name.isEmpty())
        return std::nullopt;
    QStringList section = ScriptSections::Get(m_script, name, event);
    // A section holding only whitespace counts as no script, so no hook or evaluator is invoked
    // for it.
    if (section.join(QLatin1Char('\n')).trimmed().isEmpty())
        return std::nullopt;
    if (BeforeExecuteScript) {
        bool execute = true;
        BeforeExecuteScript(component, event, section, execute);
        if (!execute)
            return std::nullopt;
    }
    TKRDataSetList fallback;
    TKRDataSetList *dataSets = ScriptDataSets(fallback);
    QString error;
    try {
        return ExecuteScriptSection(section, 0, dataSets);
    } catch (const EKRScriptError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Outside a run the error is recorded and shown at once. Inside a run it only cancels, as the
    // comment below explains.
    if (!Available()) {
        // Stops the run at the next record; the message waits for its end,
        // so the user is not asked in the middle of a half-drawn page.
        if (m_pendingError.isEmpty())
            m_pendingError = error;
        Run().cancelled = true;
        if (Printer())
            Printer()->Cancel();
    } else {
        m_lastRunError = error;
        ShowScriptError(error);
    }
    return std::nullopt;
}

void TDesignKorvelReport::ShowScriptError(const QString &message)
{
    userPrompt().message(this, QStringLiteral("Scriptfout"), message, UserPrompt::Icon::Error);
}

void TDesignKorvelReport::FinishRunWithError()
{
    if (!m_pendingError.isEmpty()) {
        m_lastRunError = m_pendingError;
        m_pendingError.clear();
        Run().stopError.clear();
        Run().cancelled = true;
        ShowScriptError(m_lastRunError);
    } else if (!Run().stopError.isEmpty()) {
        m_lastRunError = Run().stopError;
        Run().stopError.clear();
        Run().cancelled = true;
        userPrompt().message(this, QStringLiteral("Rapport"), m_lastRunError, UserPrompt::Icon::Error);
    }
}

// --- run setup -----------------------------------------------------------------------------------------

QList<TKRCustomBand *> TDesignKorvelReport::DesignBands() const
{
    // Bands carrying design settings, leaving out any band already being destroyed.
    QList<TKRCustomBand *> list;
    for (TKRCustomBand *band : findChildren<TKRCustomBand *>())
        if (TKRDesignBandSettings::from(band) && !band->hasState(Component::Destroying))
            list.append(band);
    return list;
}

void TDesignKorvelReport::SetBandsHidden(bool hidden)
{
    Run().hideBands = hidden;
    ArrangeBands();
}

bool TDesignKorvelReport::RunSetup()
{
    // A nested call only deepens the count, and each call needs a matching RunCleanup. The setup
    // made by the outermost call serves all nested calls.
    if (m_setupDepth > 0) {
        ++m_setupDepth;
        return true;
    }
    m_setupDepth = 1;
    m_setupCancelled = false;
    m_lastRunError.clear();
    m_pendingError.clear();
    m_setup = std::make_unique<RunSetupState>();
    reportsInRun().append(this);
    bool ok = false;
    // On an exception the partial setup is undone before rethrowing, so no hooks or changed
    // margins outlive the failed run.
    try {
        ok = DoRunSetup();
    } catch (const std::exception &) {
        DoRunCleanup();
        throw;
    }
    // DoRunCleanup has already reset the depth to zero here, so a later RunCleanup from the caller
    // does nothing.
    if (!ok) {
        m_setupCancelled = true;
        Run().cancelled = true;
        DoRunCleanup();
        // A script error of the counting run is told now: no run follows.
        FinishRunWithError();
    }
    return ok;
}

void TDesignKorvelReport::RunCleanup()
{
    if (m_setupDepth == 0)
        return;
    if (--m_setupDepth > 0)
        return;
    DoRunCleanup();
}

bool TDesignKorvelReport::DoRunSetup()
{
    RunSetupState &s = *m_setup;
    TKRDesignOwner *designOwner = DesignOwner();
    // The owner can cancel before anything is changed, for example when the user declines the
    // parameter prompts.
    if (designOwner && !designOwner->PrepareQueryParameters(*this))
        return false;

    s.elementsBegun = true;
    for (TKRDesignElement *e : designElementsOf(this)) {
        e->BeginDesignRun();
        // Elements that follow the band's bottom edge or height are raised to the top of their
        // siblings' stacking order.
        if (e->FixBottomPosition() || e->StretchHeightWithBand())
            if (auto *w = dynamic_cast<QWidget *>(e))
                w->raise();
    }

    s.labels.Setup(*this);

    // The label band of this run; PagePrints and Finished start afresh.
    m_labelDetailBand = nullptr;
    // Bands are scanned in the owner's component order when there is an owner. The last detail
    // band, or a loop band named LabelBand, in that order becomes the label band.
    const QList<QObject *> order = owner() ? owner()->components() : components();
    for (QObject *o : order) {
        auto *band = qobject_cast<TKRCustomBand *>(o);
        if (!band || band->Report() != this)
            continue;
        const bool labelLoop = qobject_cast<TKRLoopBand *>(band)
                            && band->objectName().compare(QLatin1String("LabelBand"), Qt::CaseInsensitive) == 0;
        if (labelLoop || band->BandType() == rbDetail)
            m_labelDetailBand = band;
    }
    // Child-band print counters and each element's Finished flag start afresh for every run.
    for (TKREChildBand *child : findChildren<TKREChildBand *>())
        child->SetPagePrints(0);
    for (TKRPrintable *e : findChildren<TKRPrintable *>())
        e->Finished = true;

    // A footer that must skip the last page needs to know where it is.
    if (!FindBand(rbSummary)) {
        bool needed = false;
        for (TKRCustomBand *band : DesignBands())
            if (TKRDesignBandSettings::from(band)->NotOnLastPage())
                needed = true;
        if (needed) {
            auto *summary = new TKRDesignBand(owner() ? owner() : this, this);
            summary->SetBandType(rbSummary);
            // The height is 2 × 254 / 96 ≈ 5.29 native units, which is two pixels at 96 dpi if a
            // native unit is a tenth of a millimetre, as the ×10 margin conversion below assumes.
            summary->Size()->SetNative(TKRBandSize::iHeight, 2 * 254.0 / 96.0);
            summary->show();
            s.temporarySummary = summary;
        }
    }

    InstallRunHooks();

    TKRPage *page = Page();
    // The margins are saved before calibration so that cleanup restores the designed values.
    s.topMargin = page->Native(TKRPage::iTopMargin);
    s.bottomMargin = page->Native(TKRPage::iBottomMargin);
    s.leftMargin = page->Native(TKRPage::iLeftMargin);
    s.marginsSaved = true;
    if (designOwner) {
        const double vertical = designOwner->PrintOffsetVerticalMM() * 10.0;
        const double horizontal = designOwner->PrintOffsetHorizontalMM() * 10.0;
        // Top and bottom move by the same amount, which shifts the print area without resizing it.
        // For example, an offset of 1.5 mm is 15 units: a top margin of 100 becomes 115 and a
        // bottom margin of 100 becomes 85.
        if (vertical != 0) {
            page->SetNative(TKRPage::iTopMargin, s.topMargin + vertical);
            page->SetNative(TKRPage::iBottomMargin, s.bottomMargin - vertical);
        }
        if (horizontal != 0)
            page->SetNative(TKRPage::iLeftMargin, s.leftMargin + horizontal);
    }

    // Counted with everything above in place, so the count matches the run.
    m_pageCountBeforehand = 0;
    // When the counting run fails, DoRunSetup fails too, and RunSetup then cancels the run and
    // cleans up.
    if (PrepareAutomatically() && !PrepareBeforehand())
        return false;
    return true;
}

bool TDesignKorvelReport::PrepareBeforehand()
{
    // Counts pages with a complete generation into a page store. Bands are hidden, exporting is
    // off and finalPass is true, so band scripts run exactly as they will in the real run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool hidden = Run().hideBands;
    if (!hidden)
        SetBandsHidden(true);
    TKRRunState &run = Run();
    const bool exporting = run.exporting;
    TKRExportFilter *filter = run.exportFilter;
    QPointer<QObject> filterObject = run.exportFilterObject;
    const bool finalPass = run.finalPass;
    run.exporting = false;
    run.exportFilter = nullptr;
    run.exportFilterObject = nullptr;
    run.finalPass = true;

    // The counting printer temporarily replaces the report's printer. The restore step swaps the
    // previous one back in and resets the export fields, the hidden bands and the wait cursor, on
    // success and on an exception alike.
    auto counting = std::make_unique<TKRPrinter>();
    counting->setDestination(TKRPrinter::pdPageStore);
    PreparePrinter(*counting);
    std::unique_ptr<TKRPrinter> previous = ReplacePrinter(std::move(counting));
    auto restore = [&] {
        ReplacePrinter(std::move(previous));
        run.exporting = exporting;
        run.exportFilter = filter;
        run.exportFilterObject = filterObject;
        run.finalPass = finalPass;
        if (!hidden)
            SetBandsHidden(false);
        QApplication::restoreOverrideCursor();
    };
    try {
        TCustomKorvelRep::GenerateReport(false);
    } catch (const std::exception &) {
        restore();
        throw;
    }
    // A held-back script error also fails the count, even when the run itself was not marked
    // cancelled.
    const bool cancelled = run.cancelled || !m_pendingError.isEmpty();
    m_pageCountBeforehand = run.pageCount;
    restore();
    return !cancelled;
}

void TDesignKorvelReport::DoRunCleanup()
{
    if (m_setup) {
        RunSetupState &s = *m_setup;
        RemoveRunHooks();
        if (s.temporarySummary)
            delete s.temporarySummary.data();
        if (s.marginsSaved) {
            Page()->SetNative(TKRPage::iTopMargin, s.topMargin);
            Page()->SetNative(TKRPage::iBottomMargin, s.bottomMargin);
            Page()->SetNative(TKRPage::iLeftMargin, s.leftMargin);
        }
        if (s.elementsBegun)
            for (TKRDesignElement *e : designElementsOf(this))
                e->EndDesignRun();
        s.labels.Cleanup();
    }
    m_setup.reset();
    m_setupDepth = 0;
    reportsInRun().removeAll(this);
}

// --- run hooks -------------------------------------------------------------------------------------------

void TDesignKorvelReport::InstallRunHooks()
{
    // Each report event is replaced by a lambda that runs the script event first and then the
    // saved handler. The options are saved because ApplyPageFooterRule changes them during the
    // run.
    RunSetupState &s = *m_setup;
    SavedReportEvents &e = s.events;
    e.beforePrint = BeforePrint;
    e.startPage = OnStartPage;
    e.endPage = OnEndPage;
    e.afterPrint = AfterPrint;
    e.afterPreview = AfterPreview;
    s.options = Options();
    BeforePrint = [this](TCustomKorvelRep *, bool &printReport) { ReportBeforePrint(printReport); };
    OnStartPage = [this](TCustomKorvelRep *) { ReportStartPage(); };
    OnEndPage = [this](TCustomKorvelRep *) {
        ScriptEvent(this, QStringLiteral("EndPage"));
        if (m_setup && m_setup->events.endPage)
            m_setup->events.endPage(this);
    };
    AfterPrint = [this](QObject *) {
        ScriptEvent(this, QStringLiteral("AfterPrint"));
        if (m_setup && m_setup->events.afterPrint)
            m_setup->events.afterPrint(this);
    };
    AfterPreview = [this](QObject *) {
        ScriptEvent(this, QStringLiteral("AfterPreview"));
        if (m_setup && m_setup->events.afterPreview)
            m_setup->events.afterPreview(this);
    };

    for (TKRCustomBand *band : DesignBands()) {
        TKRDesignBandSettings *settings = TKRDesignBandSettings::from(band);
        // HooksInstalled stops a band from being wrapped twice. A second wrap would save this
        // lambda as the band's own handler and make it call itself.
        if (settings->HooksInstalled)
            continue;
        settings->SavedBeforePrint = band->BeforePrint;
        settings->SavedAfterPrint = band->AfterPrint;
        settings->HooksInstalled = true;
        s.hookedBands.append(band);
        if (band->BandType() == rbPageFooter && settings->NotOnFirstPage())
            s.footersEnabled.append({band, band->Enabled()});
        // Order matters: the design decision comes first, then the band's own handler may override
        // it, and only then does a design group record the final outcome.
        band->BeforePrint = [this, band, settings](TKRCustomBand *, bool &printBand) {
            DecideBandPrint(band, *settings, printBand);
            if (settings->SavedBeforePrint)
                settings->SavedBeforePrint(band, printBand);
            if (auto *group = qobject_cast<TKRDesignGroup *>(band))
                group->SetPrinted(printBand);
        };
        band->AfterPrint = [this, band, settings](TKRCustomBand *, bool printed) {
            BandPrinted(band, printed);
            if (settings->SavedAfterPrint)
                settings->SavedAfterPrint(band, printed);
        };
    }
    // The label sheet's auxiliary bands get only an AfterPrint hook, so their AfterPrint script
    // runs and child-band counters advance.
    for (TKRCustomBand *band : s.labels.AuxiliaryBands())
        band->AfterPrint = [this, band](TKRCustomBand *, bool printed) { BandPrinted(band, printed); };
    TKRCustomBand *rowSpace = s.labels.RowSpaceBand();
    // A row-space band without design settings never reaches DecideBandPrint, so it gets the same
    // row rule through its own hook. With 5 labels per column it is skipped when the page count is
    // 0, 5, 10 and so on, which leaves no gap at the top of a column.
    if (rowSpace && !TKRDesignBandSettings::from(rowSpace) && s.labels.LabelsPerColumn() > 0) {
        s.plainRowSpace = rowSpace;
        s.plainRowSpaceBeforePrint = rowSpace->BeforePrint;
        rowSpace->BeforePrint = [this](TKRCustomBand *band, bool &printBand) {
            const int perColumn = m_setup ? m_setup->labels.LabelsPerColumn() : 0;
            if (perColumn > 0 && m_labelsOnPage % perColumn == 0)
                printBand = false;
            if (m_setup && m_setup->plainRowSpaceBeforePrint)
                m_setup->plainRowSpaceBeforePrint(band, printBand);
        };
    }
    s.hooksInstalled = true;
}

void TDesignKorvelReport::RemoveRunHooks()
{
    RunSetupState &s = *m_setup;
    if (!s.hooksInstalled)
        return;
    s.hooksInstalled = false;
    BeforePrint = s.events.beforePrint;
    OnStartPage = s.events.startPage;
    OnEndPage = s.events.endPage;
    AfterPrint = s.events.afterPrint;
    AfterPreview = s.events.afterPreview;
    SetOptions(s.options);
    for (const QPointer<TKRCustomBand> &band : s.hookedBands) {
        if (!band)
            continue;
        TKRDesignBandSettings *settings = TKRDesignBandSettings::from(band);
        band->BeforePrint = settings->SavedBeforePrint;
        band->AfterPrint = settings->SavedAfterPrint;
        settings->SavedBeforePrint = nullptr;
        settings->SavedAfterPrint = nullptr;
        settings->HooksInstalled = false;
    }
    for (const auto &[band, enabled] : s.footersEnabled)
        if (band)
            band->SetEnabled(enabled);
    if (s.plainRowSpace)
        s.plainRowSpace->BeforePrint = s.plainRowSpaceBeforePrint;
}

void TDesignKorvelReport::ReportBeforePrint(bool &printReport)
{
    // A boolean script result decides whether the report prints; any other kind leaves the value
    // as passed in. A held-back error always vetoes.
    if (std::optional<TKREvValue> v = ScriptEvent(this, QStringLiteral("BeforePrint")); v && v->kind == rkBoolean)
        printReport = v->boolValue();
    if (!m_pendingError.isEmpty())
        printReport = false;
    if (!printReport)
        return;
    if (m_setup && m_setup->events.beforePrint)
        m_setup->events.beforePrint(this, printReport);
    if (!printReport)
        return;
    // Only a confirmed print resets the per-run trackers: the summary flag, the last printed
    // values, the group flags and a label count that starts at the skipped labels.
    m_summaryPrinted = false;
    m_labelsOnPage = m_setup ? m_setup->labels.SkippedLabels() : 0;
    for (TKRDesignElement *e : designElementsOf(this))
        e->ForgetLastPrintedValue();
    for (TKRDesignGroup *group : findChildren<TKRDesignGroup *>())
        group->SetPrinted(false);
    if (TKRDesignOwner *owner = DesignOwner())
        for (TDataSet *ds : owner->KnownDataSets())
            if (ds && !Run().dataSets.contains(ds))
                Run().dataSets.append(ds);
    // The LabelBand loop prints as many times as the label settings ask.
    if (m_setup)
        if (auto *loop = qobject_cast<TKRLoopBand *>(TKRLabelSheet::FindBand(*this, QStringLiteral("LabelBand"))))
            loop->SetPrintCount(LabelSettings()->LabelCount());
}

void TDesignKorvelReport::ReportStartPage()
{
    ScriptEvent(this, QStringLiteral("StartPage"));
    if (m_setup && m_setup->events.startPage)
        m_setup->events.startPage(this);
    ApplyPageFooterRule();
    // Skipped positions count as printed labels of the page they are on.
    m_labelsOnPage = 0;
    if (m_setup) {
        const int skipped = m_setup->labels.SkippedLabels();
        // Skipped positions are spread over the pages they fill. For example, with 25 skipped, 10
        // labels per column and 2 columns, a page holds 20 labels. Page 1 then starts at 20, page
        // 2 at 5, and page 3 at 0, because the negative value is clamped.
        const int perPage = m_setup->labels.LabelsPerColumn() * qMax(1, Page()->Columns());
        if (perPage > 0)
            m_labelsOnPage = qBound(0, skipped - (PageNumber() - 1) * perPage, perPage);
    }
    for (TKREChildBand *child : findChildren<TKREChildBand *>())
        child->SetPagePrints(0);
}

// The LastPageFooter option is set once per page footer, so with several footers the last one in
// DesignBands order decides it.
void TDesignKorvelReport::ApplyPageFooterRule()
{
    const int page = PageNumber();
    bool changed = false;
    for (TKRCustomBand *band : DesignBands()) {
        if (band->BandType() != rbPageFooter)
            continue;
        TKRDesignBandSettings *settings = TKRDesignBandSettings::from(band);
        TKRReportOptions options = Options();
        options.setFlag(TKREnums::LastPageFooter, !settings->NotOnLastPage());
        SetOptions(options);
        if (settings->NotOnFirstPage()) {
            // A NotOnFirstPage footer is enabled only from page 2 on.
            band->SetEnabled(page > 1);
            changed = true;
        }
    }
    if (!changed)
        return;
    // The reserved footer space is recomputed from the footers enabled now, child chains included,
    // so the body fills exactly the room the footers leave.
    double space = 0;
    for (TKRCustomBand *band : BandList())
        if (band->BandType() == rbPageFooter && band->Enabled())
            space += pageFooterChainHeight(band);
    Run().PageFooterSpace = space;
}

// --- band decisions -------------------------------------------------------------------------------------

void TDesignKorvelReport::DecideBandPrint(TKRCustomBand *band, TKRDesignBandSettings &settings, bool &printBand)
{
    // Band scripts run only in the final pass or while exporting. A false result, or a held-back
    // error, ends the decision at once.
    if (FinalPass() || Exporting()) {
        const std::optional<TKREvValue> v = ScriptEvent(band, QStringLiteral("BeforePrint"));
        if (!m_pendingError.isEmpty()) {
            printBand = false;
            return;
        }
        if (v && v->kind == rkBoolean) {
            printBand = v->boolValue();
            if (!printBand)
                return;
        }
    }

    // The design settings take over here, so a true script result does not force the band to
    // print. An expression result that is not boolean counts as true: a false "Qty > 0" skips the
    // band, while a string result prints it.
    printBand = settings.EditorEnabled();
    if (printBand && !settings.Expression().isEmpty()) {
        TKREvaluator evaluator;
        evaluator.SetDataSets(&Run().dataSets);
        evaluator.SetEnvironment(Functions());
        const TKREvValue v = evaluator.EvaluateOnce(settings.Expression());
        printBand = v.kind != rkBoolean || v.boolValue();
    }

    if (printBand) {
        // m_summaryPrinted becomes true once the summary band has gone through BandPrinted, and
        // NotOnLastPage footers are then dropped.
        if (band->BandType() == rbPageFooter && settings.NotOnLastPage() && m_summaryPrinted)
            printBand = false;
    }
    if (printBand) {
        // A printing group header tells each designable element on its detail band through
        // GroupHeaderPrinted. That detail band is the group's master band, or the report's detail
        // band when the master is absent or is the report.
        if (auto *group = qobject_cast<TKRGroup *>(band)) {
            QObject *master = group->Master();
            TKRCustomBand *detail = nullptr;
            if (!master || master == this)
                detail = FindBand(rbDetail);
            else
                detail = qobject_cast<TKRCustomBand *>(master);
            if (detail)
                for (TKRPrintable *e : detail->Elements())
                    if (TKRDesignElement *d = TKRDesignElement::from(e))
                        d->GroupHeaderPrinted();
        }
        // The page range is checked against the page the band is predicted to land on, not the
        // current page.
        if (settings.HasPageRange())
            printBand = settings.PrintsOnPage(PageOfNextPrint(band));
    }
    // Same row-space rule as the plain hook in InstallRunHooks, for a row-space band that has
    // design settings.
    if (m_setup && band == m_setup->labels.RowSpaceBand()) {
        const int perColumn = m_setup->labels.LabelsPerColumn();
        if (perColumn > 0 && m_labelsOnPage % perColumn == 0)
            printBand = false;
    }

    // The owner has the last word on every band decision.
    if (TKRDesignOwner *owner = DesignOwner())
        owner->BandBeforePrint(band, printBand);
}

int TDesignKorvelReport::PageOfNextPrint(TKRCustomBand *band) const
{
    // Predicts the page a band will print on. Before anything has been printed, the band opens the
    // next page.
    const TKRRunState &run = Run();
    // Nothing printed yet: the band begins page 1.
    if (run.pageCount < 1 || run.CurrentY < 0)
        return run.pageCount + 1;
    // A child band is judged by its effective type. Page-bound and title or overlay bands always
    // stay on the current page.
    const TKRBandType type = band->BandType() == rbChild ? band->EffectiveBandType() : band->BandType();
    if (type == rbPageHeader || type == rbPageFooter || type == rbTitle || type == rbOverlay)
        return run.pageCount;
    // A band that does not fit in the last column goes to the next page.
    const bool lastColumn = run.CurrentColumn >= qMax(1, Page()->Columns());
    // Only in the last column does overflow mean a new page. For example, with pageCount 3, a
    // height of 120.4 rounds to 120; if 100 remains, the result is 4.
    if (lastColumn && std::nearbyint(band->Size()->Native(TKRBandSize::iHeight)) > RemainingSpace())
        return run.pageCount + 1;
    return run.pageCount;
}

void TDesignKorvelReport::BandPrinted(TKRCustomBand *band, bool printed)
{
    // The AfterPrint script and the summary flag apply even when the band was not printed. Print
    // counters advance only for bands that did print.
    ScriptEvent(band, QStringLiteral("AfterPrint"));
    if (band->BandType() == rbSummary)
        m_summaryPrinted = true;
    if (!printed)
        return;
    if (auto *child = qobject_cast<TKREChildBand *>(band))
        child->SetPagePrints(child->PagePrints() + 1);
    if (m_setup && band == m_setup->labels.LabelBand())
        ++m_labelsOnPage;
}

// --- runs --------------------------------------------------------------------------------------------------

void TDesignKorvelReport::GenerateReport(bool compositePart)
{
    if (!Available())
        return;
    // Inside an existing setup, for example one made by runWrapped, the base generation runs
    // without a second setup and cleanup.
    if (m_setupDepth > 0) {
        TEKorvelRep::GenerateReport(compositePart);
        FinishRunWithError();
        return;
    }
    if (!RunSetup()) {
        FinishRunWithError();
        return;
    }
    try {
        TEKorvelRep::GenerateReport(compositePart);
    } catch (const std::exception &) {
        RunCleanup();
        throw;
    }
    // The error message is shown only after cleanup has restored the report.
    RunCleanup();
    FinishRunWithError();
}

bool TDesignKorvelReport::EntryPointFailed() const
{
    // True when the last setup was cancelled or the last run recorded an error.
    return m_setupCancelled || !m_lastRunError.isEmpty();
}

namespace {

// Runs one entry point of the base report inside RunSetup/RunCleanup; an
// engine error ends the page producer's job instead of leaving it open.
template<class EntryPoint>
bool runWrapped(TDesignKorvelReport &report, bool hideBands, EntryPoint entry)
{
    // Any exception from the entry point cancels and aborts the current printer and drops it. The
    // message is shown to the user, the function returns false, and cleanup still runs.
    if (!report.Available())
        return false;
    if (!report.RunSetup())
        return false;
    // Hiding the bands is done inside the setup and undone before RunCleanup, so the counting
    // run's own hiding is not affected by it.
    if (hideBands) {
        report.Run().hideBands = true;
        report.ArrangeBands();
    }
    bool ok = false;
    try {
        ok = entry();
    } catch (const std::exception &e) {
        if (TKRPrinter *printer = report.Printer()) {
            printer->Cancel();
            printer->AbortDocument();
        }
        report.ReplacePrinter(nullptr);
        const auto *engineError = dynamic_cast<const EKRError *>(&e);
        userPrompt().message(&report, QStringLiteral("Rapport"),
                             engineError ? engineError->message() : QString::fromLocal8Bit(e.what()),
                             UserPrompt::Icon::Error);
        ok = false;
    }
    if (hideBands) {
        report.Run().hideBands = false;
        report.ArrangeBands();
    }
    report.RunCleanup();
    return ok;
}

} // namespace

bool TDesignKorvelReport::RunPreview(bool hideBands)
{
    const bool ok = runWrapped(*this, hideBands, [this] { return TEKorvelRep::RunPreview(); });
    // A wrapper can report success even when a script error or a cancel happened during the run,
    // so EntryPointFailed is checked as well.
    return ok && !EntryPointFailed();
}

bool TDesignKorvelReport::RunPreviewModal()
{
    const bool ok = runWrapped(*this, false, [this] { return TEKorvelRep::RunPreviewModal(); });
    return ok && !EntryPointFailed();
}

bool TDesignKorvelReport::RunPrint(bool hideBands)
{
    const bool ok = runWrapped(*this, hideBands, [this] { return TEKorvelRep::RunPrint(); });
    return ok && !EntryPointFailed();
}

// --- design surface ------------------------------------------------------------------------------------------

void TDesignKorvelReport::paintEvent(QPaintEvent *event)
{
    TEKorvelRep::paintEvent(event);
    QPainter painter(this);
    if (!m_background->IsEmpty()) {
        // The background scales with the zoom percentage; at 150 % a DX of 20 draws at x = 30. The
        // ruler is drawn again so that it stays above the picture.
        const double scale = Zoom() / 100.0;
        const QImage image = m_background->Image();
        painter.drawImage(QRectF(m_backgroundDX * scale, m_backgroundDY * scale, image.width() * scale,
                                 image.height() * scale),
                          image);
        if (Page()->Ruler())
            DrawRuler(painter, Units(), true);
    }
    TKRDesignOwner *owner = DesignOwner();
    // A silver "s" at the top-right corner marks a report that has a script section under its own
    // name, when the owner asks for script markers.
    if (owner && owner->ShowScriptMarkers() && ScriptSections::HasElement(m_script, objectName())) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        painter.setFont(font);
        painter.setPen(ToQColor(clSilver));
        const QFontMetrics metrics(font);
        painter.drawText(width() - metrics.horizontalAdvance(QLatin1Char('s')) - 4, 1 + metrics.ascent(),
                         QStringLiteral("s"));
    }
}

// --- process-wide ------------------------------------------------------------------------------------------------

std::optional<int> PageCountBeforehand(const TCustomKorvelRep *report)
{
    auto *design = qobject_cast<const TDesignKorvelReport *>(report);
    // A count exists only for a report that prepares automatically and is inside a run; otherwise
    // nullopt is returned.
    if (!design || !design->PrepareAutomatically() || !design->InRun())
        return std::nullopt;
    return design->PageCountBeforehand();
}

QList<TDesignKorvelReport *> DesignReportsInRun()
{
    QList<TDesignKorvelReport *> list;
    // Only reports still alive are returned.
    for (const QPointer<TDesignKorvelReport> &r : reportsInRun())
        if (r)
            list.append(r);
    return list;
}

} // namespace korvel
