/*
 * Runs one report from start to finish. GenerateReport guards against re-entry, then Run prepares
 * the printer, page, constants and main controller and hands off to Execute. Execute walks a
 * controller's rows and its groups. RenderBand decides each band's breaks and lays it out, while
 * StartNewColumn, StartNewPage and FinishPage move the cursor held in the report's run state
 * (CurrentX, CurrentY, ColumnTop, CurrentColumn, pageCount) and print headers, footers,
 * backgrounds and frames. The output goes to the printer's page canvas on the final pass and to
 * the export filter when exporting.
 */
#include "engine/generation.h"

#include "engine/engine.h"
#include "report/exportshapes.h"
#include "engine/runninghost.h"
#include "expr/environment.h"
#include "expr/evaluator.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/data/rowreading.h"
#include "report/band.h"
#include "report/controller.h"
#include "report/controllerband.h"
#include "report/graphics.h"
#include "report/group.h"
#include "report/printable.h"
#include "report/report.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <chrono>
#include <cmath>
#include <cstring>

namespace korvel {

namespace {

// Rounds to the nearest whole value in the default rounding mode, so halves go to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4.
double rnd(double v) { return std::nearbyint(v); }

// Function-local static list of the generations currently inside GenerateReport; Of and
// RunningReports search it.
QList<TKRGeneration *> &activeRuns()
{
    static QList<TKRGeneration *> runs;
    return runs;
}

// Keeps the list of running generations in step with the stack.
struct ActiveRun
{
    // Registers on construction and unregisters on destruction, so a run that ends by exception
    // still leaves the list.
    explicit ActiveRun(TKRGeneration *run) : m_run(run) { activeRuns().append(run); }
    ~ActiveRun() { activeRuns().removeOne(m_run); }
    TKRGeneration *m_run;
};

// A run serves the event loop (a Stop click, a repaint) a few dozen times a
// second; serving it for every row cost more than laying out some rows. A
// page that has just begun is announced at once: the preview counts pages
// by those notices and may stop the run there.
void serveEvents(bool pageBegun = false)
{
    using Clock = std::chrono::steady_clock;
    // Each thread keeps its own deadline; a default time point lies in the past, so the first call
    // always processes events.
    thread_local Clock::time_point next;
    if (!pageBegun && Clock::now() < next)
        return;
    QCoreApplication::processEvents();
    next = Clock::now() + std::chrono::milliseconds(20);
}

// Values of different kinds never match, so an integer 1 and a float 1.0 count as a group break.
bool sameValue(const TKREvValue &a, const TKREvValue &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case rkInteger: return a.intValue == b.intValue;
    case rkFloat: return a.floatValue == b.floatValue;
    case rkBoolean: return a.boolValue() == b.boolValue();
    case rkString:
    // Strings and error texts compare byte by byte over their length, so "ab" and "abc" differ
    // even though they share a prefix.
    case rkError: return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
    }
    return false;
}

// A child band of a page footer is laid out as a page footer.
TKRBandType printType(const TKRCustomBand *band)
{
    // EnsureSpace and the forced-break checks use this type, so such a child never triggers a
    // column break and ignores forced breaks like its parent.
    if (band->BandType() == rbChild && band->EffectiveBandType() == rbPageFooter)
        return rbPageFooter;
    return band->BandType();
}

// Bands of these types ignore ForceNewPage and ForceNewColumn in RenderBand.
bool isPageLevelType(TKRBandType type)
{
    return type == rbTitle || type == rbPageHeader || type == rbPageFooter || type == rbOverlay;
}

TKRController *asDataController(TKRCustomController *c) { return dynamic_cast<TKRController *>(c); }

} // namespace

// Set by EnsureSpace when a detail band caused the break, so that band's own ForceNewPage does not
// break a second time; RenderBand clears it at the end of every band.
bool &DetailBreakInProgress()
{
    static bool flag = false;
    return flag;
}

// Mirrors m_compositePart for code that has no generation object at hand.
bool &CompositePartRun()
{
    static bool flag = false;
    return flag;
}

// Zero-based number of the detail row being printed, copied from the controller before its
// DetailNumber is incremented.
int &CurrentDetailNumber()
{
    static int number = 0;
    return number;
}

QList<TCustomKorvelRep *> RunningReports()
{
    QList<TCustomKorvelRep *> list;
    for (TKRGeneration *run : activeRuns())
        list.append(&run->Report());
    return list;
}

// Holds references to the report's run state and page, so every cursor change below lands in the
// report itself.
TKRGeneration::TKRGeneration(TCustomKorvelRep &report)
    : m_report(report), m_state(report.Run()), m_page(report.Page())
{
}

TKRGeneration *TKRGeneration::Of(const TCustomKorvelRep *report)
{
    for (TKRGeneration *run : activeRuns())
        if (&run->m_report == report)
            return run;
    return nullptr;
}

// Run sets CurrentY to -1 and pageCount to 0 for a fresh document, so no page has begun until the
// first StartNewPage.
bool TKRGeneration::PageBegun() const
{
    return m_state.pageCount > 0 && m_state.CurrentY != -1;
}

// With a printer the length follows its paper, and in landscape the paper width is the length;
// without a printer the page's own length is used.
double TKRGeneration::PaperLength() const
{
    TKRPrinter *printer = m_report.Printer();
    if (!printer)
        return m_page->Native(TKRPage::iLength);
    return m_page->Orientation() == TPrinterOrientation::poLandscape ? printer->PaperWidth() : printer->PaperLength();
}

// --- the run ----------------------------------------------------------------------------

void TKRGeneration::GenerateReport(bool compositePart)
{
    // A run still in progress has cleared available, so a nested call returns here without
    // touching its state.
    if (!m_state.available)
        return;
    const bool wasVisible = m_report.isVisible();
    m_page->CheckMargins();
    m_state.available = false;
    m_state.cancelled = false;
    m_state.lastPage = false;
    m_state.noForcedPage = false;
    m_state.newColumnForced = false;
    m_state.userCancel = false;
    m_state.stopError.clear();
    m_notifyControllers.clear();
    bool printReport = true;

    // The datasets are cleared again by the Available guard below when the run ends.
    m_state.dataSets = m_report.GatherDataSets();
    m_state.backgroundElement = nullptr;
    // The last element whose name matches BackImageControl, ignoring case, becomes the page
    // background; FinishPage skips it and PrintPageBackground draws it.
    if (!m_report.BackImageControl().isEmpty())
        for (TKRPrintable *e : m_report.Elements())
            if (e->objectName().compare(m_report.BackImageControl(), Qt::CaseInsensitive) == 0)
                m_state.backgroundElement = e;

    // Whatever happens below, the report must become available again.
    struct Available
    {
        TCustomKorvelRep &report;
        bool visible;
        // Runs on every exit from here, including the BeforePrint refusal and exceptions,
        // restoring visibility and clearing the datasets.
        ~Available()
        {
            report.Run().dataSets.clear();
            if (report.isVisible() != visible)
                report.setVisible(visible);
            report.Run().available = true;
        }
    } availableAgain{m_report, wasVisible};

    // The handler can set printReport to false to refuse the run.
    if (m_report.BeforePrint && m_report.EventsEnabled())
        m_report.BeforePrint(&m_report, printReport);
    if (!printReport)
        return;

    ActiveRun active(this);
    // Datasets opened during the run (details following their master) may
    // read rows for long; the run's Stop ends that too.
    const rowreading::CancelScope stopReadingRows([this] {
        serveEvents();
        TKRPrinter *printer = m_report.Printer();
        return m_state.userCancel || m_state.cancelled || (printer && printer->cancelled());
    });
    Run(compositePart);
}

void TKRGeneration::Run(bool compositePart)
{
    // Sizes are read in native units for the whole run, and cleanUp restores the saved unit.
    m_savedUnits = int(m_report.Units());
    m_report.SetUnits(TKRUnit::Native);
    if (!m_report.Printer())
        m_report.ReplacePrinter(std::make_unique<TKRPrinter>());
    TKRPrinter *printer = m_report.Printer();
    TKRController *main = m_report.MainController();
    bool begun = false;

    // Used on both the normal and the exception path. Element and controller runs end only if they
    // began. A cancelled document is aborted; otherwise a standalone part ends the document on the
    // final pass, or aborts it when only exporting.
    auto cleanUp = [&] {
        m_report.SetUnits(TKRUnit(m_savedUnits));
        if (begun) {
            EndElementRuns();
            main->EndRun();
        }
        m_report.Functions()->Deactivate();
        GlobalEnvironment().Deactivate();
        m_report.SetRunConstants(nullptr, nullptr);
        const bool cancelled = m_state.cancelled || printer->cancelled();
        if (cancelled)
            printer->AbortDocument();
        else if (!compositePart && m_state.finalPass)
            printer->EndDocument();
        else if (!compositePart && m_state.exporting)
            printer->AbortDocument();
    };

    try {
        // A composite part takes orientation and paper from the printer the chain already uses,
        // instead of pushing its own settings and beginning a new document.
        if (compositePart) {
            m_page->SetOrientation(printer->orientation() == 1 ? TPrinterOrientation::poLandscape
                                                                : TPrinterOrientation::poPortrait);
            if (printer->paperSize() == TKRPaperSize::Custom) {
                m_page->SetPaperSize(TKRPaperSize::Custom);
                m_page->SetNative(TKRPage::iWidth, printer->PaperWidth());
                m_page->SetNative(TKRPage::iLength, printer->PaperLength());
            } else {
                m_page->SetPaperSize(printer->paperSize());
            }
        } else {
            m_report.TransferPrinterSettings(*printer);
            printer->setTitle(m_report.ReportTitle());
            printer->setCompression(m_report.Options().testFlag(TKREnums::Compression));
            printer->BeginDocument();
            m_state.CurrentY = -1;
            m_state.pageCount = 0;
        }
        // Starting in the last column makes the first StartNewColumn begin a page rather than move
        // sideways.
        m_state.CurrentColumn = qMax(1, m_page->Columns());

        TKRExportFilter *filter = m_state.exporting ? m_state.exportFilter : nullptr;
        // Starts the filter only once, with the page size rounded to whole native units and the
        // report font.
        if (filter && !filter->Active)
            filter->Start(int(rnd(m_page->Native(TKRPage::iWidth))), int(rnd(m_page->Native(TKRPage::iLength))),
                          m_report.Font()->toQFont());

        // The space reserved above the bottom margin is the height of every enabled page footer
        // plus its child chain. For example, a footer of 100 with children of 40 and 20 reserves
        // 160. The chain is cut off after 1000 children.
        m_state.PageFooterSpace = 0;
        for (TKRCustomBand *band : m_report.BandList())
            if (band->BandType() == rbPageFooter && band->Enabled())
                m_state.PageFooterSpace += band->Size()->Native(TKRBandSize::iHeight)
                                         + [band] {
                                               double h = 0;
                                               int guard = 0;
                                               for (TKRCustomBand *c = band->ChildBand(); c && guard < 1000;
                                                    c = c->ChildBand(), ++guard)
                                                   h += c->Size()->Native(TKRBandSize::iHeight);
                                               return h;
                                           }();
        m_state.CurrentX = rnd(m_page->Native(TKRPage::iLeftMargin));

        // The main controller is rebuilt from the report each run: title as header, detail band
        // and summary as footer.
        main->SetDataSet(m_report.DataSet());
        main->SetHeader(m_report.FindBand(rbTitle));
        main->SetDetail(m_report.FindBand(rbDetail));
        main->SetFooter(m_report.FindBand(rbSummary));
        main->SetReport(&m_report);
        main->OnNeedData = m_report.OnNeedData;
        main->CollectMembers();

        GlobalEnvironment().Activate();
        m_report.Functions()->SetDataSets(&m_state.dataSets);
        m_report.Functions()->Activate();
        // Any of these constants may be absent; each later write checks for null.
        m_pageConst = m_report.Functions()->FindConstant(QStringLiteral("PAGENUMBER"));
        m_columnConst = m_report.Functions()->FindConstant(QStringLiteral("COLUMNNUMBER"));
        m_titleConst = m_report.Functions()->FindConstant(QStringLiteral("REPORTTITLE"));
        if (m_titleConst)
            TKREvEnvironment::SetConstantString(m_titleConst, m_report.ReportTitle());
        m_report.SetRunConstants(m_pageConst, m_columnConst);

        main->BeginRun();
        BeginElementRuns();
        begun = true;
        m_compositePart = compositePart;
        CompositePartRun() = compositePart;

        Execute(*main);

        // In a chain of composite parts only the last one prints the final page footer and
        // finishes the filter.
        if (!compositePart || m_report.Tag() == TCustomKorvelRep::LastInChainTag) {
            m_state.CurrentX = rnd(m_page->Native(TKRPage::iLeftMargin));
            m_state.lastPage = true;
            if (!(m_state.cancelled || printer->cancelled()))
                FinishPage();
            if (filter)
                filter->Finish();
        }
    } catch (const std::exception &) {
        cleanUp();
        // cleanUp runs before rethrowing, so the printer document and constants are not left half
        // open.
        throw;
    }
    cleanUp();
}

void TKRGeneration::BeginElementRuns()
{
    for (TKRPrintable *e : m_report.findChildren<TKRPrintable *>())
        e->BeginElementRun(&m_report);
}

void TKRGeneration::EndElementRuns()
{
    for (TKRPrintable *e : m_report.findChildren<TKRPrintable *>())
        e->EndElementRun();
}

// --- controllers --------------------------------------------------------------------------

void TKRGeneration::Execute(TKRController &c)
{
    const bool isMain = &c == m_report.MainController();
    // Clearing HasValue makes the first CheckGroups mark every group as changed, so all group
    // headers print for the first row.
    for (TKRGroup *g : c.Groups())
        g->HasValue = false;
    TDataSet *ds = c.DataSet();
    const bool active = ds && ds->Active();
    // With neither an open dataset nor a data event there are no rows; at most the empty form
    // prints.
    if (!active && !c.OnNeedData) {
        if (c.PrintIfEmpty())
            PrintWhenEmpty(c);
        return;
    }
    bool more = true;
    int recordCount = 1;
    if (active) {
        if (c.ParamsFromExpressions())
            c.RefreshQueryParameters();
        ds->First();
        more = !ds->Eof();
        if (isMain) {
            recordCount = ds->RecordCount();
            // A negative count means the size is unknown; 1 keeps the progress division valid.
            if (recordCount < 0)
                recordCount = 1;
        }
        if (!more && c.PrintIfEmpty())
            PrintWhenEmpty(c);
    } else if (m_report.EventsEnabled()) {
        // Without a dataset, the event supplies rows one at a time and says through more whether
        // one exists.
        c.OnNeedData(c.Owner(), more);
    } else {
        more = false;
    }

    c.DetailNumber = 0;
    // Lets RenderBand notify this controller's expressions whenever its detail band is printed.
    if (c.Detail())
        m_notifyControllers.insert(c.Detail(), &c);
    if (!more)
        return;
    serveEvents();
    TKRPrinter *printer = m_report.Printer();
    if (m_state.cancelled)
        return;

    PrintBand(c.Header());
    // The header printed on a fresh page, so one following forced page break is swallowed by
    // ForcePageBreak.
    if (isMain && c.Header() && PageBegun())
        m_state.noForcedPage = true;
    // Later pages get the column header from StartNewColumn, so here it prints only on the first
    // page or in a composite part.
    if (isMain && (m_state.pageCount <= 1 || m_compositePart)) {
        TKRCustomBand *columnHeader = m_report.FindBand(rbColumnHeader);
        if (columnHeader && columnHeader->Enabled()) {
            PrintBand(columnHeader);
            m_state.noForcedPage = true;
        }
    }
    // Sets the groups' starting values before the first row.
    CheckGroups(c);
    m_state.userCancel = false;

    const bool progress = isMain && ds && ds == m_report.DataSet() && recordCount != 0;
    int pagesServed = printer->PageCount();
    while (more) {
        // A change in the printer's page count means a page began since the last pass, so events
        // are served at once.
        serveEvents(printer->PageCount() != pagesServed);
        pagesServed = printer->PageCount();
        if (printer->cancelled())
            break;
        CurrentDetailNumber() = c.DetailNumber;
        ++c.DetailNumber;
        // A changed group is itself a band, so printing it prints the group header; HeaderPage
        // records the page for ReprintGroupHeaders.
        for (TKRGroup *g : c.Groups())
            if (g->Changed) {
                PrintBand(g);
                g->InGroup = true;
                g->HeaderPage = m_state.pageCount;
            }
        RunBeforeMembers(c);
        PrintBand(c.Detail());
        RunAfterMembers(c);
        if (active) {
            ds->Next();
            more = !ds->Eof();
        } else {
            more = false;
            if (c.OnNeedData)
                c.OnNeedData(c.Owner(), more);
        }
        // CheckGroups is evaluated on the row just moved to; when a group breaks, the footers are
        // printed with the previous row current.
        if (CheckGroups(c)) {
            // Footers must see the last record of the group that ends.
            if (active)
                ds->Prior();
            PrintGroupFooters(c);
            if (active)
                ds->Next();
        }
        if (progress)
            printer->SetProgress(c.DetailNumber * 100 / recordCount);
        more = more && !m_state.userCancel;
        if (m_report.PagesInPreview() > 0)
            more = more && printer->PageCount() <= m_report.PagesInPreview();
    }
    // Groups whose footer already printed after the last row's break are flipped to unchanged, and
    // the others to changed, so the call below closes exactly the groups still open.
    for (TKRGroup *g : c.Groups())
        g->Changed = !g->Changed;
    PrintGroupFooters(c);

    if (TKRCustomBand *footer = c.Footer()) {
        if (!PageBegun())
            StartNewPage();
        // A summary taller than the room left moves to a new column or page.
        if (rnd(footer->Size()->Native(TKRBandSize::iHeight)) > m_report.RemainingSpace())
            StartNewColumn();
        PrintBand(footer);
    }
}

void TKRGeneration::PrintGroupFooters(TKRCustomController &c)
{
    const QList<TKRGroup *> groups = c.Groups();
    // Innermost groups close first, so footers nest inside their outer groups.
    for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
        TKRGroup *g = *it;
        if (!g->Changed)
            continue;
        PrintBand(g->FooterBand());
        g->InGroup = false;
    }
}

void TKRGeneration::PrintWhenEmpty(TKRController &c)
{
    // Prints the whole form once, with no row moved to.
    PrintBand(c.Header());
    RunBeforeMembers(c);
    PrintBand(c.Detail());
    RunAfterMembers(c);
    PrintBand(c.Footer());
}

void TKRGeneration::RunBeforeMembers(TKRCustomController &c)
{
    for (TKRCustomController *member : c.BeforeMembers())
        ExecuteMember(member);
}

void TKRGeneration::RunAfterMembers(TKRCustomController &c)
{
    for (TKRCustomController *member : c.AfterMembers())
        ExecuteMember(member);
}

void TKRGeneration::ExecuteMember(TKRCustomController *member)
{
    if (m_state.cancelled)
        return;
    if (TKRController *data = asDataController(member))
        Execute(*data);
    else
        ExecuteLoop(*member);
}

void TKRGeneration::ExecuteLoop(TKRCustomController &c)
{
    if (auto *loop = dynamic_cast<TKRLoopController *>(&c)) {
        m_notifyControllers.insert(loop->Band(), loop);
        // Prints the band PrintCount times with its members around each pass; zero prints nothing.
        // Cancelling ends the loop early.
        for (int i = 0; i < loop->PrintCount && !m_state.cancelled; ++i) {
            loop->SetIndex(i);
            RunBeforeMembers(c);
            PrintBand(loop->Band());
            RunAfterMembers(c);
        }
        // Resets the index after the loop: a loop controller resets to 0, a strings controller to
        // -1.
        loop->CurrentIndex = 0;
    } else if (auto *strings = dynamic_cast<TKRStringsController *>(&c)) {
        m_notifyControllers.insert(strings->Band(), strings);
        for (int i = 0; i < strings->Items.size() && !m_state.cancelled; ++i) {
            strings->SetIndex(i);
            RunBeforeMembers(c);
            PrintBand(strings->Band());
            RunAfterMembers(c);
        }
        strings->CurrentIndex = -1;
    } else if (c.PrintIfEmpty()) {
        RunBeforeMembers(c);
        RunAfterMembers(c);
    }
}

// An error value equals itself on every record: the group would never break
// and the report would look right while it is not, so the run stops instead.
bool TKRGeneration::GroupValue(TKRGroup &group, TKREvValue &value)
{
    // An evaluation error stops the whole run through StopRunWithError with a message naming the
    // group and its expression; false tells CheckGroups to give up.
    value = group.Evaluator().Evaluate();
    if (value.kind != rkError)
        return true;
    const QString reason = value.message().trimmed();
    m_report.StopRunWithError(
        QStringLiteral("De groep \"%1\" met expressie \"%2\" geeft een fout%3; het rapport is gestopt.")
            .arg(group.objectName(), group.Expression(),
                 reason.isEmpty() ? QString() : QStringLiteral(": \"%1\"").arg(reason)));
    return false;
}

bool TKRGeneration::CheckGroups(TKRCustomController &c)
{
    const QList<TKRGroup *> groups = c.Groups();
    // Groups run from outer to inner. The first group whose value differs is marked changed along
    // with all groups inside it, and true is returned; groups before it stay unchanged. For
    // example, with Country then City, a new country marks both. False means either no break or an
    // error.
    for (int i = 0; i < groups.size(); ++i) {
        TKRGroup *g = groups[i];
        TKREvValue v;
        if (!GroupValue(*g, v))
            return false;
        if (g->HasValue && sameValue(v, g->LastValue)) {
            g->Changed = false;
            continue;
        }
        g->LastValue = v;
        g->HasValue = true;
        g->Changed = true;
        // An outer break restarts every inner group.
        for (int j = i + 1; j < groups.size(); ++j) {
            TKRGroup *inner = groups[j];
            // Each inner group's value is stored at once, so it does not report a second break on
            // the next row.
            if (!GroupValue(*inner, inner->LastValue))
                return false;
            inner->HasValue = true;
            inner->Changed = true;
        }
        return true;
    }
    return false;
}

void TKRGeneration::ReprintGroupHeaders(TKRCustomController &c)
{
    const QList<TKRGroup *> groups = c.Groups();
    // A changed group prints its header anyway, so nothing is reprinted.
    for (TKRGroup *g : groups)
        if (g->Changed)
            return;
    for (TKRCustomController *member : c.BeforeMembers())
        ReprintGroupHeaders(*member);
    int first = -1;
    // Finds the outermost group that asks for a reprint, is still open and whose header was not
    // printed on this page; it and every inner group are printed again.
    for (int i = 0; i < groups.size(); ++i) {
        TKRGroup *g = groups[i];
        if (g->ReprintOnNewPage() && g->InGroup && m_state.pageCount != g->HeaderPage) {
            first = i;
            break;
        }
    }
    if (first >= 0) {
        for (int j = first; j < groups.size(); ++j) {
            TKRGroup *g = groups[j];
            // Refreshes the stored values so the reprinted headers do not count as a break on the
            // next row.
            g->LastValue = g->Evaluator().Evaluate();
            g->HasValue = true;
        }
        // A reprint already stands at the top of a fresh page or column; its
        // own forced break would begin yet another page, endlessly.
        const bool wasReprinting = m_reprinting;
        m_reprinting = true;
        for (int j = first; j < groups.size(); ++j) {
            TKRGroup *g = groups[j];
            g->HeaderPage = m_state.pageCount;
            PrintBand(g);
        }
        m_reprinting = wasReprinting;
    }
    for (TKRCustomController *member : c.AfterMembers())
        ReprintGroupHeaders(*member);
}

// --- pages and columns ------------------------------------------------------------------------

void TKRGeneration::PrintBand(TKRCustomBand *band)
{
    if (!band)
        return;
    if (band->AlignToBottom()) {
        // A summary ignores the footer reserve unless the last page footer is wanted.
        if (band->BandType() == rbSummary && !m_report.Options().testFlag(TKREnums::LastPageFooter))
            m_state.PageFooterSpace = 0;
        const double paper = rnd(PaperLength());
        const double height = band->Size()->Native(TKRBandSize::iHeight);
        const double bottom = m_page->Native(TKRPage::iBottomMargin);
        const double room = paper - m_state.CurrentY;
        // Moves the band down only when it fits between the cursor and the reserved bottom. For
        // example, with paper 2970, CurrentY 1000, height 200, bottom margin 100 and footer space
        // 150: room 1970 is at least 450, so CurrentY becomes 2970 - 200 - 250 = 2520.
        if (room >= rnd(height + bottom + m_state.PageFooterSpace))
            m_state.CurrentY = paper - rnd(height) - rnd(bottom + m_state.PageFooterSpace);
    }
    RenderBand(band);
}

void TKRGeneration::EnsureSpace(TKRCustomBand *band)
{
    // The height covers the band together with its chain, so the parent and its children break
    // together.
    const double h = rnd(ChainHeight(band));
    const bool isDetail = band->BandType() == rbDetail;
    const double body = m_page->Native(TKRPage::iLength)
                      - (m_page->Native(TKRPage::iTopMargin) + m_page->Native(TKRPage::iBottomMargin));
    // A band taller than a whole page body prints where it is and runs off
    // the bottom; it still starts a fresh column when the current one
    // already holds something, or it would print below the paper.
    const bool tooLow = h > body && m_state.CurrentY > m_state.ColumnTop;
    // A break is needed before the first page, or when a band that is not a page footer does not
    // fit but would fit on an empty page body (or is oversized below the column top).
    const bool needsColumn = !PageBegun()
                          || (printType(band) != rbPageFooter && h > m_report.RemainingSpace()
                              && (h <= body || tooLow));
    if (needsColumn) {
        DetailBreakInProgress() = isDetail;
        StartNewColumn();
    } else if (isDetail) {
        DetailBreakInProgress() = false;
    }
}

void TKRGeneration::SetColumnConstant()
{
    if (m_columnConst)
        TKREvEnvironment::SetConstantInteger(m_columnConst, m_state.CurrentColumn);
}

void TKRGeneration::StartNewColumn()
{
    const int columns = qMax(1, m_page->Columns());
    // In the last column the next column is the first one of a new page.
    if (m_state.CurrentColumn >= columns) {
        m_state.CurrentColumn = 1;
        m_state.CurrentX = rnd(m_page->Native(TKRPage::iLeftMargin));
        StartNewPage();
    } else {
        double columnWidth;
        // The column width is the detail band's width, or else the usable width shared among the
        // columns.
        if (TKRCustomBand *detail = m_report.FindBand(rbDetail))
            columnWidth = rnd(detail->Size()->Native(TKRBandSize::iWidth));
        else
            columnWidth = double((int(rnd(m_page->Native(TKRPage::iWidth)
                                          - (m_page->Native(TKRPage::iLeftMargin)
                                             + m_page->Native(TKRPage::iRightMargin))))
                                  - int(rnd(m_page->Native(TKRPage::iColumnSpace))) * (columns - 1))
                                 / columns);
        m_state.CurrentX = m_state.CurrentX + rnd(m_page->Native(TKRPage::iColumnSpace)) + columnWidth;
        m_state.CurrentY = m_state.ColumnTop;
        ++m_state.CurrentColumn;
    }
    SetColumnConstant();
    // Every column except the first one of page 1 repeats the column header and any group headers
    // marked for reprint.
    if (!(m_state.CurrentColumn == 1 && m_state.pageCount == 1)) {
        PrintBand(m_report.FindBand(rbColumnHeader));
        ReprintGroupHeaders(*m_report.MainController());
    }
}

void TKRGeneration::StartNewPage()
{
    TKRPrinter *printer = m_report.Printer();
    TKRExportFilter *filter = m_state.exporting ? m_state.exportFilter : nullptr;
    // The old page is finished (footer, elements, frame) before the counter moves on.
    FinishPage();
    if (filter)
        filter->NewPage();
    ++m_state.pageCount;
    if (m_pageConst)
        TKREvEnvironment::SetConstantInteger(m_pageConst, m_state.pageCount);
    // Only the final pass and the very first page ask the printer for a new page.
    if (m_state.finalPass || m_state.pageCount == 1)
        printer->NewPage();
    m_state.CurrentY = rnd(m_page->Native(TKRPage::iTopMargin));
    if (m_report.OnStartPage && m_report.EventsEnabled())
        m_report.OnStartPage(&m_report);
    PrintPageBackground();
    // The page header prints on page 1 only with FirstPageHeader set.
    if (m_state.pageCount > 1 || m_report.Options().testFlag(TKREnums::FirstPageHeader))
        PrintBand(m_report.FindBand(rbPageHeader));
    m_state.ColumnTop = m_state.CurrentY;
    m_state.CurrentColumn = 1;
    // On page 1 further columns start below the title's height, because the title prints in column
    // 1 after this.
    if (m_state.pageCount == 1)
        if (TKRCustomBand *title = m_report.FindBand(rbTitle))
            m_state.ColumnTop += rnd(title->Size()->Native(TKRBandSize::iHeight));
}

void TKRGeneration::PrintPageBackground()
{
    TKRPrinter *printer = m_report.Printer();
    QPainter *canvas = m_state.finalPass ? printer->PageCanvas() : nullptr;
    TKRExportFilter *filter = m_state.exporting ? m_state.exportFilter : nullptr;
    const double paperWidth = m_page->Native(TKRPage::iWidth);
    const double paperLength = m_page->Native(TKRPage::iLength);
    // A non-white colour fills the whole paper in device pixels, scaled by the printer's dots per
    // unit.
    if (m_report.BackgroundColor() != clWhite) {
        const double f = double(printer->DotsPerUnitY());
        const QRect r(0, 0, int(rnd(paperWidth * f)), int(rnd(paperLength * f)));
        if (canvas)
            canvas->fillRect(r, ToQColor(m_report.BackgroundColor()));
        if (filter)
            ExportRectangle(*filter, r, ToQColor(m_report.BackgroundColor()));
    }
    TKRPrintable *background = m_state.backgroundElement;
    if (!background)
        return;
    TKRPrintableSize *s = background->Size();
    const double x = s->Native(TKRPrintableSize::iLeft);
    const double y = s->Native(TKRPrintableSize::iTop);
    // The corners are inclusive, hence the minus one on the lower right.
    const QRect target(QPoint(printer->DeviceX(x), printer->DeviceY(y)),
                       QPoint(printer->DeviceX(x + s->Native(TKRPrintableSize::iWidth)) - 1,
                              printer->DeviceY(y + s->Native(TKRPrintableSize::iHeight)) - 1));
    if (canvas) {
        // The picture may be an image, a pixmap or an object with an Image property; anything else
        // draws nothing.
        const QVariant picture = background->property("Picture");
        QImage image;
        if (picture.canConvert<QImage>())
            image = picture.value<QImage>();
        else if (picture.canConvert<QPixmap>())
            image = picture.value<QPixmap>().toImage();
        else if (auto *holder = picture.value<QObject *>())
            image = holder->property("Image").value<QImage>();
        if (!image.isNull())
            canvas->drawImage(target, image);
    }
    if (filter)
        filter->AcceptGraphic(background, target.left(), target.top());
}

void TKRGeneration::FinishPage()
{
    TKRExportFilter *filter = m_state.exporting ? m_state.exportFilter : nullptr;
    if (PageBegun()) {
        // The footer goes just above the bottom margin and the reserve, so it lands where
        // PageFooterSpace left room.
        m_state.CurrentY = rnd(m_page->Native(TKRPage::iLength) - m_page->Native(TKRPage::iBottomMargin)
                               - m_state.PageFooterSpace);
        m_state.CurrentX = rnd(m_page->Native(TKRPage::iLeftMargin));
        // On the last page the footer prints only with the LastPageFooter option.
        if (!(m_state.lastPage && !m_report.Options().testFlag(TKREnums::LastPageFooter)))
            PrintBand(m_report.FindBand(rbPageFooter));
        // Each printable report element is drawn once per page at offset zero, apart from the
        // background element drawn earlier.
        for (TKRPrintable *e : m_report.Elements())
            if (e != m_state.backgroundElement && e->IsPrintable())
                e->PrintAt(0, 0);
        if (m_state.finalPass || filter)
            DrawReportFrame();
        if (m_report.OnEndPage && m_report.EventsEnabled())
            m_report.OnEndPage(&m_report);
    }
    // The filter closes its page even when none began.
    if (filter)
        filter->EndPage();
}

void TKRGeneration::DrawReportFrame()
{
    const TKRFrame &frame = *m_report.Frame();
    if (!frame.AnyFrame())
        return;
    TKRPrinter *printer = m_report.Printer();
    // The report frame follows the page margins, converted to device coordinates.
    const TKRDeviceRect r{printer->DeviceX(m_page->Native(TKRPage::iLeftMargin)),
                          printer->DeviceY(m_page->Native(TKRPage::iTopMargin)),
                          printer->DeviceX(m_page->Native(TKRPage::iWidth) - m_page->Native(TKRPage::iRightMargin)),
                          printer->DeviceY(m_page->Native(TKRPage::iLength) - m_page->Native(TKRPage::iBottomMargin))};
    if (m_state.finalPass && printer->PageCanvas())
        DrawFrame(*printer->PageCanvas(), r, double(printer->DotsPerUnitX()), double(printer->DotsPerUnitY()), frame);
    if (m_state.exporting && m_state.exportFilter)
        ExportFrame(*m_state.exportFilter, r, double(printer->DotsPerUnitX()), double(printer->DotsPerUnitY()), frame,
                    nullptr);
}

void TKRGeneration::ForcePageBreak()
{
    // Outside a run the request does nothing.
    if (m_state.available)
        return;
    // A header that has just printed on a fresh page swallows exactly one forced break.
    if (m_state.noForcedPage) {
        m_state.noForcedPage = false;
        return;
    }
    const int columns = qMax(1, m_page->Columns());
    // Fills the remaining columns, then begins a new page.
    do {
        StartNewColumn();
    } while (m_state.CurrentColumn != 1 && columns > 1);
}

void TKRGeneration::ForceColumnBreak()
{
    if (m_state.available)
        return;
    // In column 1 the first request only sets the flag, and later requests break.
    if (m_state.newColumnForced || m_state.CurrentColumn > 1)
        StartNewColumn();
    else
        m_state.newColumnForced = true;
}

void TKRGeneration::NewPageRequested()
{
    // Pretending to be in the last column makes StartNewColumn begin a new page.
    m_state.CurrentColumn = qMax(1, m_page->Columns());
    StartNewColumn();
}

// --- one band -----------------------------------------------------------------------------------

void TKRGeneration::RenderBand(TKRCustomBand *band)
{
    bool print = band->Enabled();
    // The handler can veto printing; the band is disabled in that case.
    if (print && band->BeforePrint && m_report.EventsEnabled())
        band->BeforePrint(band, print);
    if (band->BandType() == rbSummary)
        m_state.CurrentX = rnd(m_page->Native(TKRPage::iLeftMargin));
    TKRChildBand *child = band->ChildBand();
    // Set when a controller registered this band as its detail, loop or strings band.
    TKRCustomController *notify = m_notifyControllers.value(band);

    if (print) {
        if (child && (child->PrintOrder() == cboBeforeParent || child->PrintOrder() == cboBeforeAndAfter))
            PrintBand(child);
        const TKRBandType type = printType(band);
        bool forcedPage = false;
        // The forced page is skipped while a detail break has just happened, while headers are
        // being reprinted, for page-level bands and before the first page.
        if (band->ForceNewPage() && !DetailBreakInProgress() && !m_reprinting && !isPageLevelType(type)
            && PageBegun()) {
            ForcePageBreak();
            DetailBreakInProgress() = false;
            forcedPage = true;
        }
        if (!forcedPage && band->ForceNewColumn() && !m_reprinting && !isPageLevelType(type) && PageBegun())
            ForceColumnBreak();
        else
            EnsureSpace(band);
        // Expressions are notified after any break, so headers printed by that break come before
        // it.
        if (notify)
            notify->NotifyExpressions();
        // A band kept on one page whose content does not fit moves whole to the next column.
        if (band->KeepOnOnePage() && ContentHeight(band) > m_report.RemainingSpace())
            StartNewColumn();
        // The filter hears where the band printed: a break above moved it
        // from where it stood before the fit checks.
        const double printedX = m_state.CurrentX;
        const double printedY = m_state.CurrentY;
        LayoutBand(band);
        if (m_state.exporting && m_state.exportFilter)
            m_state.exportFilter->ExportBand(band, printedX, printedY, band->Expansion);
    } else if (!band->Enabled() && notify) {
        notify->NotifyExpressions();
    }
    if (band->AfterPrint && m_report.EventsEnabled())
        band->AfterPrint(band, print);
    // Group bands record whether they printed.
    if (qobject_cast<TKRGroup *>(band))
        RecordPrintDecision(band, print);
    if (child && (child->PrintOrder() == cboAfterParent || child->PrintOrder() == cboBeforeAndAfter))
        PrintBand(child);
    // Every band ends with the flag cleared, so a break flag never reaches the next band.
    DetailBreakInProgress() = false;
}

} // namespace korvel
