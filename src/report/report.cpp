/*
 * Implements the report panel: it lays out bands on a page-sized widget at design time and starts
 * the runs that generate, preview, print and export pages. AddBand and RemoveBand feed
 * RebuildBandList, which orders bands through the main controller. ArrangeBands then stacks the
 * bands within the page margins. Each run entry point builds a fresh TKRPrinter with NewPrinter,
 * may copy the printer settings into it, swaps it into m_printer and hands off to the globally
 * installed TKRReportEngine. Run flags live in m_run: entry points start only while
 * m_run.available is set, and cancelling acts only while it is clear.
 */
#include "report/report.h"

#include "expr/environment.h"
#include "output/exportfilter.h"
#include "output/printer.h"
#include "platform/data/dataset.h"
#include "platform/textmeasure.h"
#include "report/band.h"
#include "report/controller.h"
#include "report/printable.h"
#include "report/printsetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace korvel {

namespace {
// Set through SetReportEngine. While it is null, GenerateReport does nothing, so every run entry
// point returns without producing pages.
TKRReportEngine *g_engine = nullptr;

// std::nearbyint rounds in the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundInt(double v) { return int(std::nearbyint(v)); }

// Page 0 to 0 means all pages.
void setPageRange(TKorvelRepPrinterSettings &settings, const TKRPrintSetupChoice &choice)
{
    // A choice without a page range writes 0 and 0; a range of 3 to 7 writes 3 and 7.
    settings.SetFirstPage(choice.pageRange ? choice.fromPage : 0);
    settings.SetLastPage(choice.pageRange ? choice.toPage : 0);
}

// What the page producer asks of its report.
class PrinterReportLink : public TKRPrinterReport
{
public:
    // Holds a plain pointer to the report. The report owns the link through m_printerLink and
    // destroys the producer before the link.
    explicit PrinterReportLink(TCustomKorvelRep *report) : m_report(report) {}
    QObject *messageWindow() override { return m_report; }
    bool printMetaFile() const override { return m_report->PrinterSettings()->PrintMetaFile(); }
    bool showProgress() const override { return m_report->ShowProgress(); }
    bool isExporting() const override { return m_report->Exporting(); }
    QSizeF pageSize() const override
    {
        // Width and length are in the page's native units, not pixels.
        return QSizeF(m_report->Page()->Native(TKRPage::iWidth), m_report->Page()->Native(TKRPage::iLength));
    }

private:
    TCustomKorvelRep *m_report;
};
} // namespace

TKRReportEngine *ReportEngine() { return g_engine; }

void TKRReportEngine::ExecuteMember(TKRCustomController &controller)
{
    // Controllers of any other kind are skipped without error.
    if (auto *data = dynamic_cast<TKRController *>(&controller))
        ExecuteController(*data);
}

QString &CurrentElementName()
{
    // One name shared by the whole process, returned by reference so callers can assign it
    // directly.
    static QString name;
    return name;
}
void SetReportEngine(TKRReportEngine *engine) { g_engine = engine; }

// --- TKorvelRepBands -------------------------------------------------------------------

TKorvelRepBands::TKorvelRepBands(TCustomKorvelRep *report) : QObject(report), m_report(report) {}

bool TKorvelRepBands::Has(TKRBandType type) const
{
    return m_report->FindBand(type) != nullptr;
}

void TKorvelRepBands::Set(TKRBandType type, bool on)
{
    // Turning a band on when one exists, or off when none does, changes nothing. Deleting a band
    // relies on its destructor to report back to the panel.
    TKRCustomBand *band = m_report->FindBand(type);
    if (on && !band)
        m_report->CreateBand(type);
    else if (!on && band)
        delete band;
}

// --- TCustomKorvelRep ---------------------------------------------------------------------

TCustomKorvelRep::TCustomKorvelRep(Component *owner, QWidget *parent)
    : TKRBasePanel(owner, parent),
      m_page(new TKRPage(this)),
      m_bands(new TKorvelRepBands(this)),
      m_printerSettings(new TKorvelRepPrinterSettings(this)),
      m_userPrinterSettings(new TKorvelRepPrinterSettings(this)),
      m_font(new TFont(this)),
      m_functions(new TKREvEnvironment(this)),
      m_mainController(std::make_unique<TKRController>(this))
{
    // The controller gets its report before anything that may look at bands or pages.
    m_mainController->SetReport(this);
    m_functions->AddReportEntries();
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetSize(10);
    // The callback captures this, so FontChanged runs on every later font change, including during
    // load.
    m_font->Changed = [this] { FontChanged(); };
    m_page->SetReport(this);
    // The locale picks units, paper and margins first. ApplyDefaultPrinterPaper then always sets
    // the paper size again: to the default printer's paper when its code maps, otherwise to
    // Default.
    ApplyLocaleDefaults();
    ApplyDefaultPrinterPaper();
    // The widget is resized to the page only after the paper is final, so its pixel size matches
    // the paper that was chosen.
    move(0, 0);
    ApplyPageSize();
}

TCustomKorvelRep::~TCustomKorvelRep()
{
    // While Destroying is set, BandList hides every band, AddBand refuses bands, and
    // RebuildBandList and ArrangeBands return at once. The band destructors that run below
    // therefore cannot start a relayout.
    setState(Destroying, true);
    // Bands and elements go now, while the report is still whole: their
    // destructors tell the report, which must not be half destroyed then.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The children are collected into a list first because each delete changes the report's child
    // list.
    for (QWidget *child : children)
        if (qobject_cast<TKRCustomBand *>(child) || qobject_cast<TKRPrintable *>(child))
            delete child;
    m_bandList.clear();
    // The producer goes before the link because the producer was given the link's pointer in
    // PreparePrinter.
    m_printer.reset();
    m_printerLink.reset();
}

void TCustomKorvelRep::ApplyLocaleDefaults()
{
    // Imperial locales get inches, Letter paper and margins of 127 native units; all other locales
    // get millimetres, A4 and 100.
    if (QLocale().measurementSystem() == QLocale::ImperialUSSystem) {
        m_units = TKRUnit::Inches;
        m_page->SetUnits(m_units);
        m_page->SetPaperSize(TKRPaperSize::Letter);
        for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
            m_page->SetNative(i, 127);
    } else {
        m_units = TKRUnit::MM;
        m_page->SetUnits(m_units);
        m_page->SetPaperSize(TKRPaperSize::A4);
        for (int i : {TKRPage::iTopMargin, TKRPage::iBottomMargin, TKRPage::iLeftMargin, TKRPage::iRightMargin})
            m_page->SetNative(i, 100);
    }
    m_page->SetNative(TKRPage::iColumnSpace, 0);
}

void TCustomKorvelRep::ApplyDefaultPrinterPaper()
{
    TKRPaperSize size = TKRPaperSize::Default;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        const QPageSize page = info.defaultPageSize();
        if (page.isValid()) {
            const int code = page.windowsId();
            const TKRPaperSize found = paperSizeForCode(code);
            if (found != TKRPaperSize::Default || code == 0)
                size = found;
        }
    }
    m_page->SetPaperSize(size);
}

void TCustomKorvelRep::SetUnits(TKRUnit units)
{
    // Units go to the page, to every band with its elements, and to the report's own elements; the
    // bands are then laid out again in the new measure.
    m_units = units;
    ApplyUnits();
    ArrangeBands();
}

void TCustomKorvelRep::ApplyUnits()
{
    m_page->SetUnits(m_units);
    for (TKRCustomBand *band : BandList()) {
        band->Size()->SetUnits(m_units);
        for (TKRPrintable *e : band->Elements())
            e->Size()->SetUnits(m_units);
    }
    for (TKRPrintable *e : Elements())
        e->Size()->SetUnits(m_units);
    update();
}

void TCustomKorvelRep::SetZoom(int zoom)
{
    // Zoom is a percentage from 1 to 300; values outside that range are ignored silently and the
    // panel keeps its old zoom.
    if (zoom < 1 || zoom > 300)
        return;
    TKRBasePanel::SetZoom(zoom);
    m_page->SetZoom(zoom);
    ApplyPageSize();
    ArrangeBands();
    update();
}

void TCustomKorvelRep::SetPrintIfEmpty(bool on)
{
    m_printIfEmpty = on;
    m_mainController->SetPrintIfEmpty(on);
}

void TCustomKorvelRep::ApplyPageSize()
{
    const QSize size = m_page->PixelSize();
    // An unchanged size returns early, so no resizeEvent fires for nothing.
    if (size == this->size())
        return;
    // The flag tells resizeEvent that this resize comes from the page, so the new pixel size is
    // not written back into the page.
    m_programmaticBounds = true;
    resize(size);
    m_programmaticBounds = false;
}

void TCustomKorvelRep::resizeEvent(QResizeEvent *event)
{
    TKRBasePanel::resizeEvent(event);
    // Only a resize from outside, after loading and on Custom paper, changes the page. Example:
    // dragging a Custom page to 500 pixels wide stores PixelsToNative(500) as its width.
    if (m_programmaticBounds || hasState(Loading) || m_page->PaperSize() != TKRPaperSize::Custom)
        return;
    m_page->SetNative(TKRPage::iWidth, m_page->PixelsToNative(width()));
    m_page->SetNative(TKRPage::iLength, m_page->PixelsToNative(height()));
}

void TCustomKorvelRep::PageChanged(bool geometry)
{
    // geometry is true when the page's size changed and the widget must follow; otherwise only the
    // band layout is refreshed.
    if (geometry)
        ApplyPageSize();
    ArrangeBands();
    update();
}

void TCustomKorvelRep::FontChanged()
{
    for (TKRCustomBand *band : BandList())
        if (band->ParentFont())
            band->SetParentFont(true);
    for (TKRPrintable *e : Elements())
        e->ParentFontChanged();
    // In character units the band sizes depend on the font, so only then is a relayout needed.
    if (m_units == TKRUnit::Characters)
        ArrangeBands();
    update();
}

void TCustomKorvelRep::loaded()
{
    // During load, AddBand and ArrangeBands skipped their work. loaded() runs all of it once, in
    // order: band order first, then units, page size and layout.
    m_mainController->SetPrintIfEmpty(m_printIfEmpty);
    RebuildBandList();
    ApplyUnits();
    ApplyPageSize();
    ArrangeBands();
}

// --- bands -------------------------------------------------------------------------------

QList<TKRCustomBand *> TCustomKorvelRep::BandList() const
{
    QList<TKRCustomBand *> list;
    list.reserve(m_bandList.size());
    // Entries are QPointers, which become null when a band is deleted. Null entries and bands
    // being destroyed are both left out.
    for (const auto &b : m_bandList)
        if (b && !b->hasState(Destroying))
            list.append(b);
    return list;
}

TKRCustomBand *TCustomKorvelRep::FindBand(TKRBandType type) const
{
    for (TKRCustomBand *b : BandList())
        if (b->BandType() == type)
            return b;
    return nullptr;
}

QList<TKRPrintable *> TCustomKorvelRep::Elements() const
{
    QList<TKRPrintable *> list;
    for (QObject *child : children())
        if (auto *e = qobject_cast<TKRPrintable *>(child))
            list.append(e);
    return list;
}

TKRBand *TCustomKorvelRep::CreateBand(TKRBandType type)
{
    // A report without an owner names bands in its own scope.
    Component *formOwner = owner() ? owner() : static_cast<Component *>(this);
    auto *band = new TKRBand(formOwner, this);
    band->SetBandType(type);
    const QString prefix = band->NamePrefix();
    // Tries the prefix with 1, then 2 and so on, and takes the first name free both in the owner
    // and in the report. If prefix1 and prefix2 are taken, the band gets prefix3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (formOwner->isNameFree(name, band) && (formOwner == this || isNameFree(name, band))) {
            band->setObjectName(name);
            break;
        }
    }
    band->show();
    return band;
}

void TCustomKorvelRep::AddBand(TKRCustomBand *band)
{
    if (!band || hasState(Destroying))
        return;
    // Adding a band that is already listed does nothing.
    for (const auto &b : m_bandList)
        if (b == band)
            return;
    m_bandList.append(band);
    // A band added outside loading records its current pixel height as its native height. While
    // loading, the streamed height is kept.
    if (!band->hasState(Loading) && !hasState(Loading))
        band->Size()->SetNative(TKRBandSize::iHeight, band->Size()->PixelsToNative(band->height()));
    band->AttachToReport(this);
    band->SetZoom(Zoom());
    // While loading, ordering and layout wait for loaded().
    if (!hasState(Loading)) {
        RebuildBandList();
        ArrangeBands();
    }
}

void TCustomKorvelRep::RemoveBand(TKRCustomBand *band)
{
    // Pointers already nulled by deleted bands are purged in the same pass.
    m_bandList.removeIf([band](const QPointer<TKRCustomBand> &b) { return b.isNull() || b == band; });
    // A band in its own destructor is not asked to detach.
    if (!band->hasState(Destroying))
        band->DetachFromReport();
    if (!hasState(Destroying)) {
        RebuildBandList();
        ArrangeBands();
    }
}

void TCustomKorvelRep::RebuildBandList()
{
    // m_rebuilding stops recursion when registering bands leads back here.
    if (m_rebuilding || hasState(Destroying))
        return;
    m_rebuilding = true;
    const QList<TKRCustomBand *> old = BandList();
    auto firstOf = [&old](TKRBandType type) -> TKRCustomBand * {
        for (TKRCustomBand *b : old)
            if (b->BandType() == type)
                return b;
        return nullptr;
    };
    // Only the first title, detail and summary band become the main controller's header, detail
    // and footer.
    m_mainController->SetHeader(firstOf(rbTitle));
    m_mainController->SetDetail(firstOf(rbDetail));
    m_mainController->SetFooter(firstOf(rbSummary));
    m_mainController->SetDataSet(m_dataSet);
    m_mainController->CollectMembers();

    QList<TKRCustomBand *> list;
    auto addAllOf = [&](TKRBandType type) {
        for (TKRCustomBand *b : old)
            if (b->BandType() == type)
                TKRCustomController::RegisterBand(list, b);
    };
    // The band list is read by ChildBand while chains are registered; keep
    // the old one in force until the new one is complete.
    addAllOf(rbPageHeader);
    // The order is: every page header, the first title, every column header, the bands the main
    // controller registers, every page footer, then any band not yet placed, in its old order.
    TKRCustomController::RegisterBand(list, firstOf(rbTitle));
    addAllOf(rbColumnHeader);
    m_mainController->RegisterBands(list);
    addAllOf(rbPageFooter);
    for (TKRCustomBand *b : old)
        if (!list.contains(b))
            list.append(b);
    // Rotation moves the first band to the end rotateBands times. Example: A, B, C rotated once
    // gives B, C, A.
    for (int i = 0; i < m_run.rotateBands && !list.isEmpty(); ++i)
        list.append(list.takeFirst());

    m_bandList.clear();
    for (TKRCustomBand *b : list)
        m_bandList.append(b);
    m_rebuilding = false;
}

void TCustomKorvelRep::ArrangeBands()
{
    // m_arranging guards against re-entry. Layout is also skipped while loading, while destroying,
    // and while a run is in progress.
    if (m_arranging || hasState(Loading) || hasState(Destroying) || !m_run.available)
        return;
    m_arranging = true;
    // The margins, column space and length are read in pixels, and the page's units are restored
    // before any band moves.
    m_page->SwitchToPixels();
    const int top = roundInt(m_page->TopMargin());
    const int left = roundInt(m_page->LeftMargin());
    const int margins = roundInt(m_page->LeftMargin() + m_page->RightMargin());
    const int columns = qMax(1, m_page->Columns());
    const int fullWidth = width() - margins;
    // Example: a widget 800 wide with margins summing to 100, two columns and a column space of 20
    // gives (800 - 100 - 20) / 2 = 340 per column; full-width bands get 700.
    const int columnWidth = (width() - margins - roundInt(m_page->ColumnSpace()) * (columns - 1)) / columns;
    const int paperLength = roundInt(m_page->Length());
    m_page->RestoreUnits();

    int y = top;
    for (TKRCustomBand *band : BandList()) {
        const int w = IsFullWidthType(band->EffectiveBandType()) ? fullWidth : columnWidth;
        // With hideBands set, every band sits at the paper's length instead of being stacked, so
        // the stacking position y never advances.
        if (m_run.hideBands) {
            band->SetBounds(left, paperLength, w, band->height());
        } else {
            band->SetBounds(left, y, w, band->height());
            y += band->height();
        }
    }
    m_arranging = false;
    update();
}

// --- measuring ------------------------------------------------------------------------------

int TCustomKorvelRep::TextHeightOf(const QFont &font) const
{
    const qreal h = TextMeasure::height(font);
    // A height of zero or less from the measurer gives 0; 12.4 gives 12.
    return h > 0 ? roundInt(h) : 0;
}

int TCustomKorvelRep::TextWidthOf(const QFont &font, const QString &text) const
{
    const qreal w = TextMeasure::width(font, text);
    // One pixel is added to the rounded width: a width of 12.4 gives 13. A negative width gives 0.
    return w >= 0 ? roundInt(w) + 1 : 0;
}

// --- run --------------------------------------------------------------------------------------

double TCustomKorvelRep::RemainingSpace() const
{
    // The result is 0 when no run is in progress, when no line has been placed yet (CurrentY is
    // -1), or when there is no producer.
    if (m_run.available || m_run.CurrentY == -1 || !m_printer)
        return 0;
    // Filters that use the whole paper get the full paper length, with no margins or footer taken
    // off.
    if (m_run.exporting && m_run.exportFilter && m_run.exportFilter->UsesWholePaper())
        return std::nearbyint(double(m_printer->PaperLength()));
    double paperLength = m_printer->PaperLength();
    // Landscape on a standard paper reads the paper's width as its length; Custom paper is not
    // swapped.
    if (m_page->Orientation() == TPrinterOrientation::poLandscape && m_page->PaperSize() != TKRPaperSize::Custom)
        paperLength = m_printer->PaperWidth();
    // Example: a length of 2970, a bottom margin of 100, 50 reserved for page footers and CurrentY
    // at 1200 leave 2970 - 100 - 50 - 1200 = 1620.
    return std::nearbyint(paperLength - m_page->Native(TKRPage::iBottomMargin) - m_run.PageFooterSpace
                          - m_run.CurrentY);
}

TKRDataSetList TCustomKorvelRep::GatherDataSets() const
{
    TKRDataSetList list;
    QList<const Component *> seen;
    std::function<void(const Component *)> walk = [&](const Component *c) {
        // The seen list stops the walk from visiting any component twice, so owner cycles cannot
        // loop. list.contains keeps each dataset once.
        if (!c || seen.contains(c))
            return;
        seen.append(c);
        for (QObject *o : c->components()) {
            if (auto *ds = qobject_cast<TDataSet *>(o)) {
                if (!list.contains(ds))
                    list.append(ds);
            }
            if (const Component *inner = Component::from(o))
                walk(inner);
        }
        // Datasets that live on container controls without being owned by them.
        if (auto *w = qobject_cast<QWidget *>(c->object()))
            for (TDataSet *ds : w->findChildren<TDataSet *>())
                if (!list.contains(ds))
                    list.append(ds);
    };
    // The report's own dataset is appended last if the walk did not find it.
    walk(owner() ? owner() : this);
    if (m_dataSet && !list.contains(m_dataSet.data()))
        list.append(m_dataSet.data());
    return list;
}

void TCustomKorvelRep::GenerateReport(bool compositePart)
{
    if (TKRReportEngine *engine = ReportEngine())
        engine->GenerateReport(*this, compositePart);
}

std::unique_ptr<TKRPrinter> TCustomKorvelRep::ReplacePrinter(std::unique_ptr<TKRPrinter> printer)
{
    // Hands back the previous producer so the caller can keep or restore it.
    std::swap(m_printer, printer);
    return printer;
}

std::unique_ptr<TKRPrinter> TCustomKorvelRep::NewPrinter()
{
    auto printer = std::make_unique<TKRPrinter>();
    // The new producer inherits the viewer of the one it replaces.
    if (m_printer)
        printer->setViewer(m_printer->viewer());
    printer->setMemoryLimit(m_printerSettings->MemoryLimit());
    printer->setUseStandardPrinter(m_printerSettings->UseStandardprinter());
    printer->AfterPrint = [this] {
        if (AfterPrint && EventsEnabled())
            AfterPrint(this);
    };
    // Closing the preview and the end of a preview run both mean "after the
    // preview"; the handler hears of it once per page producer.
    TKRPrinter *raw = printer.get();
    printer->PreviewClosed = [this, raw] {
        // The raw pointer identifies the producer, so AfterPreview fires once per producer even
        // when both closing and RunAfterPreview trigger this.
        if (m_afterPreviewFor == raw)
            return;
        m_afterPreviewFor = raw;
        if (AfterPreview && EventsEnabled())
            AfterPreview(this);
    };
    // The custom preview is installed only if OnPreview is set when the producer is created.
    if (OnPreview)
        printer->CustomPreview = [this](TKRPrinter &, bool) { OnPreview(this); };
    printer->PrintSetupHook = [this](TKRPrinter &p) { PrintSetup(p); };
    printer->ExportHook = [this](TKRExportFilter &filter) { return RunExport(&filter); };
    printer->setTitle(m_reportTitle);
    // PreparePrinter must run after the hooks are set; it gives the producer its link back to the
    // report.
    PreparePrinter(*printer);
    return printer;
}

void TCustomKorvelRep::RunAfterPreview()
{
    // Going through the producer's callback keeps the once-per-producer rule. The handler is
    // called directly only when there is no producer.
    if (m_printer && m_printer->PreviewClosed)
        m_printer->PreviewClosed();
    else if (AfterPreview && EventsEnabled())
        AfterPreview(this);
}

void TCustomKorvelRep::PreparePrinter(TKRPrinter &printer)
{
    // The link is created once and shared by every producer this report makes.
    if (!m_printerLink)
        m_printerLink = std::make_unique<PrinterReportLink>(this);
    printer.setReport(m_printerLink.get());
}

void TCustomKorvelRep::TransferPrinterSettings(TKRPrinter &printer) const
{
    const TKorvelRepPrinterSettings &s = *m_printerSettings;
    printer.setPrinterIndex(s.PrinterIndex());
    printer.setPaperSize(m_page->PaperSize());
    // Custom paper also passes its native width and length, rounded to whole units.
    if (printer.paperSize() == TKRPaperSize::Custom)
        printer.setCustomPaperSize(roundInt(m_page->Native(TKRPage::iWidth)), roundInt(m_page->Native(TKRPage::iLength)));
    printer.setOrientation(m_page->Orientation() == TPrinterOrientation::poLandscape ? 1 : 0);
    printer.setCopies(s.Copies());
    printer.setBin(s.OutputBin());
    printer.setFirstPage(s.FirstPage());
    printer.setLastPage(s.LastPage());
    printer.setDuplex(s.Duplex());
    printer.setUseStandardPrinter(s.UseStandardprinter());
    printer.setCustomBin(s.UseCustomBinCode(), s.CustomBinCode());
    printer.setCustomPaper(s.UseCustomPaperCode(), s.CustomPaperCode());
    printer.setPrintQuality(s.PrintQuality());
    printer.setCollate(s.Collate());
    printer.setColorOption(s.ColorOption());
    printer.setExtendedDuplex(s.ExtendedDuplex());
    // The settings hooks fire later and pass the report to handlers that may change it, so const
    // is dropped here.
    auto *self = const_cast<TCustomKorvelRep *>(this);
    printer.settings().beforeApply = [self](TPrinterSettings &, bool &handled, TKRDeviceMode &mode) {
        if (self->OnApplyPrinterSettings)
            self->OnApplyPrinterSettings(self, handled, &mode);
    };
    printer.settings().beforeRead = [self](TPrinterSettings &, bool &handled, TKRDeviceMode &mode) {
        if (self->OnGetPrinterSettings)
            self->OnGetPrinterSettings(self, handled, &mode);
    };
}

bool TCustomKorvelRep::StartEntryPoint()
{
    return m_run.available;
}

bool TCustomKorvelRep::GeneratePages()
{
    if (!StartEntryPoint())
        return false;
    auto printer = NewPrinter();
    // This builds pages only: no printer settings are transferred and no preview is shown.
    printer->setDestination(TKRPrinter::pdPageStore);
    ReplacePrinter(std::move(printer));
    GenerateReport(false);
    return true;
}

bool TCustomKorvelRep::RunPreview()
{
    if (!StartEntryPoint())
        return false;
    // Pending events are handled before a new producer replaces the current one.
    QCoreApplication::processEvents();
    auto printer = NewPrinter();
    printer->setDestination(TKRPrinter::pdPageStore);
    TransferPrinterSettings(*printer);
    ReplacePrinter(std::move(printer));
    // The preview opens before generation, so pages can appear as they are produced.
    m_printer->ShowPreview();
    GenerateReport(false);
    RunAfterPreview();
    // A cancelled run drops its producer but still counts as started.
    if (m_run.cancelled) {
        m_printer.reset();
        return true;
    }
    QPointer<TCustomKorvelRep> self(this);
    // This waits until the preview closes, the report or producer is gone, or the application is
    // shutting down. The QPointer detects a report deleted inside the event loop.
    while (self && m_printer && m_printer->previewShowing() && !QCoreApplication::closingDown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

bool TCustomKorvelRep::RunPreviewModal()
{
    if (!StartEntryPoint())
        return false;
    auto printer = NewPrinter();
    printer->setDestination(TKRPrinter::pdPageStore);
    TransferPrinterSettings(*printer);
    ReplacePrinter(std::move(printer));
    GenerateReport(false);
    RunAfterPreview();
    // The modal preview opens only after all pages exist.
    if (m_run.cancelled)
        m_printer.reset();
    else
        m_printer->ShowPreviewModal();
    return true;
}

bool TCustomKorvelRep::RunPrint()
{
    if (!StartEntryPoint())
        return false;
    auto printer = NewPrinter();
    if (!printer->printerInstalled())
        return false; // the new producer goes with this scope
    printer->setDestination(TKRPrinter::pdPrinter);
    TransferPrinterSettings(*printer);
    // The preview's producer is set aside for the print run. Assigning it back afterwards deletes
    // the print producer, so the previewed pages stay available.
    auto previous = ReplacePrinter(std::move(printer));
    GenerateReport(false);
    m_printer = std::move(previous);
    return true;
}

bool TCustomKorvelRep::RunExport(TKRExportFilter *filter)
{
    if (!StartEntryPoint() || !filter)
        return false;
    // A filter that writes the stored pages gets pages, also when nothing
    // was generated before (a headless export).
    if (filter->NeedsStoredPages()
        && (!m_printer || m_printer->state() != TKRPrinter::psFinished || m_printer->PageCount() == 0)) {
        // If this fresh generation is cancelled, the export stops with false before any producer
        // is swapped.
        GeneratePages();
        if (m_run.cancelled)
            return false;
    }
    auto printer = NewPrinter();
    // The pages on screen stay the preview's: the export producer tells no viewer.
    printer->setViewer(nullptr);
    printer->setDestination(TKRPrinter::pdPageStore);
    TransferPrinterSettings(*printer);
    // The producer holding the shown pages is parked in m_shownPrinter, and exportPageStore
    // returns it for the whole export run.
    m_shownPrinter = ReplacePrinter(std::move(printer));
    QObject *const previousOwner = filter->Owner;
    filter->Owner = this;
    m_run.exporting = true;
    m_run.exportFilter = filter;
    m_run.finalPass = false;
    m_run.exportTextColour = Qt::black;
    // The shown producer comes back whatever the run throws (a filter that
    // cannot write its file raises EKRError).
    struct Restore
    {
        TCustomKorvelRep &report;
        TKRExportFilter *filter;
        QObject *owner;
        // A scope guard: its destructor runs on a normal return and when GenerateReport throws. It
        // clears the export flags, gives the filter its old owner back and puts the shown producer
        // back in place.
        ~Restore()
        {
            report.m_run.exporting = false;
            report.m_run.exportFilter = nullptr;
            report.m_run.finalPass = true;
            filter->Owner = owner;
            report.m_printer = std::move(report.m_shownPrinter);
        }
    } restore{*this, filter, previousOwner};
    // The progress window follows the export run's producer and goes with the run.
    std::unique_ptr<QWidget> progress;
    // The window is owned by progress and is destroyed when RunExport returns; it serves as the
    // export producer's viewer meanwhile.
    if (m_showProgress)
        if (QWidget *window = TKRPrinter::createProgressWindow(*m_printer, QStringLiteral("Exporting Progress"))) {
            progress.reset(window);
            m_printer->setViewer(window);
            window->show();
        }
    GenerateReport(false);
    return !m_run.cancelled;
}

// --- export host -------------------------------------------------------------------------------

TKRExportPageGeometry TCustomKorvelRep::exportPageGeometry() const
{
    TKRExportPageGeometry g;
    // The page's width and length already lie as the paper does.
    g.paperWidth = m_page->Native(TKRPage::iWidth);
    g.paperLength = m_page->Native(TKRPage::iLength);
    g.topMargin = m_page->Native(TKRPage::iTopMargin);
    g.bottomMargin = m_page->Native(TKRPage::iBottomMargin);
    g.leftMargin = m_page->Native(TKRPage::iLeftMargin);
    g.rightMargin = m_page->Native(TKRPage::iRightMargin);
    g.landscape = m_page->Orientation() == TPrinterOrientation::poLandscape;
    g.paperSize = m_page->PaperSize();
    return g;
}

bool TCustomKorvelRep::exportConstant(const QString &name, int &value) const
{
    // Names are upper-cased on lookup and when stored, so matching ignores case.
    const int index = m_functions->IndexOf(name.toUpper());
    if (index < 0)
        return false;
    // While the environment is active, the live value is used and a float is rounded. Otherwise
    // the stored expression is parsed: " 12 " gives 12 and "A+1" gives 0. A known name always
    // returns true.
    if (m_functions->Activated()) {
        const TKREvValue v = m_functions->FindEntryValue(name.toUpper());
        if (v.kind == rkInteger) {
            value = v.intValue;
            return true;
        }
        if (v.kind == rkFloat) {
            value = int(std::nearbyint(v.floatValue));
            return true;
        }
    }
    bool ok = false;
    const int n = m_functions->Expressions().value(index).trimmed().toInt(&ok);
    value = ok ? n : 0;
    return true;
}

void TCustomKorvelRep::setExportConstant(const QString &name, int value)
{
    const QString upper = name.toUpper();
    // An unknown name is added as a new entry. A known one has its expression replaced only while
    // the environment is inactive; while active, the live constant is set instead.
    const int index = m_functions->IndexOf(upper);
    if (index < 0)
        m_functions->AddEntry(upper, QString::number(value));
    else if (!m_functions->Activated())
        m_functions->ReplaceExpression(index, QString::number(value));
    if (m_functions->Activated())
        TKREvEnvironment::SetConstantInteger(m_functions->FindConstant(upper), value);
}

TKRPrinter *TCustomKorvelRep::exportPageStore() const
{
    // During an export, filters read the pages on screen, not the pages the export run is
    // producing.
    if (m_run.exporting)
        return m_shownPrinter.get();
    return m_printer.get();
}

TKRPrinter *TCustomKorvelRep::exportRunningPrinter() const
{
    return m_printer.get();
}

void TCustomKorvelRep::setExportProgressCaption(const QString &caption)
{
    // The topmost progress window of the application.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("korvel::TKRProgressForm")) {
            w->setWindowTitle(caption);
            break;
        }
}

void TCustomKorvelRep::setExportProgress(int percentage)
{
    if (m_printer)
        m_printer->SetProgress(percentage);
    // Events are processed so the progress display repaints and a cancel request can arrive during
    // the run.
    QCoreApplication::processEvents();
}

void TCustomKorvelRep::CancelReport()
{
    // With no run in progress there is nothing to cancel.
    if (m_run.available)
        return;
    m_run.cancelled = true;
    if (m_printer)
        m_printer->Cancel();
}

void TCustomKorvelRep::StopRunWithError(const QString &message)
{
    if (m_run.available)
        return;
    // Only the first error message is kept; later ones still cancel but do not overwrite it.
    if (m_run.stopError.isEmpty())
        m_run.stopError = message;
    CancelReport();
}

bool TCustomKorvelRep::event(QEvent *e)
{
    // Custom event types are offsets from QEvent::User.
    if (e->type() == QEvent::Type(QEvent::User + MessagePrintNow)) {
        RunPrint();
        return true;
    }
    if (e->type() == QEvent::Type(QEvent::User + MessagePreviewClosed)) {
        // With no run in progress, a producer still generating is cancelled and discarded. During
        // a run, closing the preview cancels the report.
        if (m_run.available) {
            if (m_printer && m_printer->state() == TKRPrinter::psGenerating)
                m_printer->Cancel();
            m_printer.reset();
        } else {
            CancelReport();
        }
        return true;
    }
    return TKRBasePanel::event(e);
}

void TCustomKorvelRep::PrintSetup(TKRPrinter &printer)
{
    QPrinter *device = printer.printerObject();
    // The dialog is preloaded with the report's copies and page orientation.
    if (device) {
        device->setCopyCount(m_printerSettings->Copies());
        device->setPageOrientation(m_page->Orientation() == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                           : QPageLayout::Portrait);
    }
    const std::optional<TKRPrintSetupChoice> choice = AskPrintSetup(printer, this);
    if (!choice) {
        // m_tag is 1 after a cancelled dialog and 0 after an accepted one.
        m_tag = 1;
        return;
    }
    // AskPrintSetup returns nullopt when there is no device, so device is non-null from here on.
    const bool landscape = device->pageLayout().orientation() == QPageLayout::Landscape;
    // Copies and orientation go into the report's own settings and page. The full dialog result
    // goes into the user settings instance.
    m_printerSettings->SetCopies(device->copyCount());
    m_page->SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    TKorvelRepPrinterSettings &u = *m_userPrinterSettings;
    u.SetCopies(device->copyCount());
    u.SetDuplex(device->duplex() != QPrinter::DuplexNone);
    u.SetCollate(device->collateCopies() ? 1 : 0);
    // 2 is stored for a colour device mode and 1 for any other mode.
    u.SetColorOption(device->colorMode() == QPrinter::Color ? 2 : 1);
    u.SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    // The device's paper is mapped through the same code table used for the default printer's
    // paper.
    u.SetPaperSize(paperSizeForCode(device->pageLayout().pageSize().windowsId()));
    setPageRange(u, *choice);
    m_tag = 0;
}

// --- painting ----------------------------------------------------------------------------------

void TCustomKorvelRep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_page->Ruler())
        DrawRuler(painter, m_units, true);
    const TKRDesignPens pens = TKRDesignPens::current();
    m_page->SwitchToPixels();
    const double lm = m_page->LeftMargin(), rm = m_page->RightMargin();
    const double tm = m_page->TopMargin(), bm = m_page->BottomMargin();
    const double cs = m_page->ColumnSpace();
    const double pw = m_page->Width();
    m_page->RestoreUnits();
    const int L = roundInt(lm), T = roundInt(tm), R = width() - roundInt(rm), B = height() - roundInt(bm);
    QPen margin(pens.margin);
    margin.setStyle(pens.marginStyle);
    painter.setPen(margin);
    painter.drawRect(QRect(L, T, R - L, B - T));
    const double f = 96.0 / 254.0 * Zoom() / 100.0;
    DrawFrame(painter, TKRDeviceRect{L, T, R, B}, f, f, *Frame());
    const int columns = m_page->Columns();
    if (columns >= 2) {
        const int w = roundInt((pw - lm - rm - cs * (columns - 1)) / columns);
        for (int k = 1; k < columns; ++k) {
            const int x1 = roundInt(lm + w * k + cs * (k - 1));
            const int x2 = roundInt(lm + (cs + w) * k);
            painter.drawLine(x1, 0, x1, T);
            painter.drawLine(x2, 0, x2, T);
        }
    }
}

// --- TKorvelRep / TEKorvelRep ------------------------------------------------------------------------

TKorvelRep::TKorvelRep(Component *owner, QWidget *parent) : TCustomKorvelRep(owner, parent) {}

TEKorvelRep::TEKorvelRep(Component *owner, QWidget *parent)
    : TKorvelRep(owner, parent), m_labelSettings(new TLabelSettings(this))
{
}

void TEKorvelRep::PrintSetup(TKRPrinter &printer)
{
    QPrinter *device = printer.printerObject();
    TKorvelRepPrinterSettings &s = *PrinterSettings();
    // This variant writes the dialog result into PrinterSettings itself and treats only short-side
    // duplex as duplex.
    if (device) {
        printer.setPrinterIndex(s.PrinterIndex());
        printer.setBin(s.OutputBin());
        printer.setDuplex(s.Duplex());
        device->setDuplex(s.Duplex() ? QPrinter::DuplexShortSide : QPrinter::DuplexNone);
    }
    const std::optional<TKRPrintSetupChoice> choice = AskPrintSetup(printer, this);
    if (!choice) {
        SetTag(1);
        return;
    }
    // The producer reads the device settings back before bin and printer index are taken from it.
    printer.readPrinterSettings(true);
    s.SetOutputBin(printer.bin());
    s.SetDuplex(device->duplex() == QPrinter::DuplexShortSide);
    s.SetCopies(device->copyCount());
    s.SetPrinterIndex(printer.printerIndex());
    const bool landscape = device->pageLayout().orientation() == QPageLayout::Landscape;
    s.SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    // The page follows the orientation chosen in the dialog, so the layout matches what will
    // print.
    Page()->SetOrientation(s.Orientation());
    setPageRange(s, *choice);
    SetTag(0);
}

} // namespace korvel
