#pragma once

#include "report/basepanel.h"
#include "report/graphics.h"
#include "report/page.h"
#include "report/printersettings.h"
#include "expr/environment.h"
#include "output/export/exporthost.h"
#include "platform/data/dataset.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace korvel {

class TCustomKorvelRep;
class TKRCustomBand;
class TKRBand;
class TKRController;
class TKRCustomController;
class TKRPrintable;
class TKRPrinter;
class TKRPrinterReport;
class TKRExportFilter;
class TKREvEnvironment;
class TKREvElement;
class TDataSet;
using TKRDataSetList = QList<TDataSet *>;

// The band switches of a report (published as Bands): reading finds the
// first band of the type, true creates one when none exists, false deletes
// the first. Not stored: the bands themselves are.
class TKorvelRepBands : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(bool HasTitle READ HasTitle WRITE SetHasTitle STORED false)
    Q_PROPERTY(bool HasPageHeader READ HasPageHeader WRITE SetHasPageHeader STORED false)
    Q_PROPERTY(bool HasColumnHeader READ HasColumnHeader WRITE SetHasColumnHeader STORED false)
    Q_PROPERTY(bool HasDetail READ HasDetail WRITE SetHasDetail STORED false)
    Q_PROPERTY(bool HasPageFooter READ HasPageFooter WRITE SetHasPageFooter STORED false)
    Q_PROPERTY(bool HasSummary READ HasSummary WRITE SetHasSummary STORED false)

public:
    explicit TKorvelRepBands(TCustomKorvelRep *report);

    bool HasTitle() const { return Has(rbTitle); }
    void SetHasTitle(bool on) { Set(rbTitle, on); }
    bool HasPageHeader() const { return Has(rbPageHeader); }
    void SetHasPageHeader(bool on) { Set(rbPageHeader, on); }
    bool HasColumnHeader() const { return Has(rbColumnHeader); }
    void SetHasColumnHeader(bool on) { Set(rbColumnHeader, on); }
    bool HasDetail() const { return Has(rbDetail); }
    void SetHasDetail(bool on) { Set(rbDetail, on); }
    bool HasPageFooter() const { return Has(rbPageFooter); }
    void SetHasPageFooter(bool on) { Set(rbPageFooter, on); }
    bool HasSummary() const { return Has(rbSummary); }
    void SetHasSummary(bool on) { Set(rbSummary, on); }

    bool Has(TKRBandType type) const;
    void Set(TKRBandType type, bool on);

private:
    TCustomKorvelRep *m_report;
};

// Run state of a report: not stored, reset at the start of every run. The
// generation engine reads and writes it.
struct TKRRunState
{
    bool available = true;
    bool cancelled = false;
    bool exporting = false;
    QPointer<QObject> exportFilterObject; // keeps track of a filter that is a QObject
    TKRExportFilter *exportFilter = nullptr;
    bool finalPass = true;
    bool lastPage = false;
    double CurrentX = 0;
    double CurrentY = -1;
    int CurrentColumn = 1;
    double ColumnTop = 0;
    int pageCount = 0;
    double PageFooterSpace = 0;
    bool noForcedPage = false;
    bool newColumnForced = false;
    bool newPageForced = false;
    bool userCancel = false;
    // Why the run stopped on its own (a group that cannot be decided); told
    // to the user once the run has ended.
    QString stopError;
    bool hideBands = false;
    int rotateBands = 0;
    QPointer<TKRPrintable> backgroundElement;
    TKRDataSetList dataSets;
    // The font colour of the text element handing lines to the export filter.
    QColor exportTextColour = Qt::black;
};

// The hooks through which the report reaches the generation engine, which
// lives in a layer above this one and registers itself at start-up.
class TKRReportEngine
{
public:
    virtual ~TKRReportEngine() = default;
    // One complete run (band order, data loop, page and column breaks).
    virtual void GenerateReport(TCustomKorvelRep &report, bool compositePart) = 0;
    // The data loop of one controller.
    virtual void ExecuteController(TKRController &controller) = 0;
    // The loop of any controller: data, loop or strings.
    virtual void ExecuteMember(TKRCustomController &controller);
};
TKRReportEngine *ReportEngine();
// The name of the text element printing now (read by the XML export).
QString &CurrentElementName();
// Not owned; nullptr removes it.
void SetReportEngine(TKRReportEngine *engine);

// The report with all its behaviour: page, bands, printer settings, band
// list, expression table and run state. TKorvelRep publishes it. The export
// filters of a run reach it as their host.
class TCustomKorvelRep : public TKRBasePanel, public TKRExportHost
{
    Q_OBJECT
public:
    using TKRReportBeforePrintEvent = std::function<void(TCustomKorvelRep *sender, bool &printReport)>;
    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TKRReportNotifyEvent = std::function<void(TCustomKorvelRep *sender)>;
    using TKRNeedDataEvent = std::function<void(QObject *sender, bool &moreData)>;
    using TKRPrinterSettingsEvent = std::function<void(QObject *sender, bool &cancel, void *devMode)>;
    using TKRPrevXEvent = std::function<void(QObject *sender, int eventNum, const QString &cName,
                                             const QString &cText, int rec)>;
    using TKRStandPrevEvent = std::function<void(QObject *sender, int eventType, const QString &contName,
                                                 bool &handled)>;

    // Window messages the preview sends (QEvent::User + n).
    static constexpr int MessagePrintNow = 2;
    static constexpr int MessagePreviewClosed = 4;

    explicit TCustomKorvelRep(Component *owner = nullptr, QWidget *parent = nullptr);
    ~TCustomKorvelRep() override;

    // --- settings -----------------------------------------------------------
    TKRPage *Page() const { return m_page; }
    TKorvelRepBands *Bands() const { return m_bands; }
    TKorvelRepPrinterSettings *PrinterSettings() const { return m_printerSettings; }
    TKorvelRepPrinterSettings *UserPrinterSettings() const { return m_userPrinterSettings; }
    TKRUnit Units() const { return m_units; }
    // Sets the unit of the page, every band size and every element.
    void SetUnits(TKRUnit units);
    // Values outside 1..300 are ignored.
    void SetZoom(int zoom) override;
    TFont *Font() const { return m_font; }
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    QStringList Description() const { return m_description; }
    void SetDescription(const QStringList &lines) { m_description = lines; }
    QString ReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const QString &title) { m_reportTitle = title; }
    TKRReportOptions Options() const { return m_options; }
    void SetOptions(TKRReportOptions options) { m_options = options; }
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool on);
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool on) { m_showProgress = on; }
    bool SnapToGrid() const { return m_snapToGrid; }
    void SetSnapToGrid(bool on) { m_snapToGrid = on; }
    TKREvEnvironment *Functions() const { return m_functions; }
    QString BackImageControl() const { return m_backImageControl; }
    void SetBackImageControl(const QString &name) { m_backImageControl = name; }
    TColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(TColor color) { m_backgroundColor = color; }
    int PagesInPreview() const { return m_pagesInPreview; }
    void SetPagesInPreview(int pages) { m_pagesInPreview = pages; }
    // 0 or less reads as 500.
    int PreviewWidth() const { return m_previewWidth > 0 ? m_previewWidth : 500; }
    void SetPreviewWidth(int width) { m_previewWidth = width; }
    int PreviewHeight() const { return m_previewHeight > 0 ? m_previewHeight : 500; }
    void SetPreviewHeight(int height) { m_previewHeight = height; }
    bool PrevShowThumbs() const { return m_prevShowThumbs; }
    void SetPrevShowThumbs(bool on) { m_prevShowThumbs = on; }
    bool PrevShowSearch() const { return m_prevShowSearch; }
    void SetPrevShowSearch(bool on) { m_prevShowSearch = on; }
    TKRZoomState PrevInitialZoom() const { return m_prevInitialZoom; }
    void SetPrevInitialZoom(TKRZoomState state) { m_prevInitialZoom = state; }
    TPrevSaveType PreviewDefaultSaveType() const { return m_previewDefaultSaveType; }
    void SetPreviewDefaultSaveType(TPrevSaveType type) { m_previewDefaultSaveType = type; }
    TFormStyle PrevFormStyle() const { return m_prevFormStyle; }
    void SetPrevFormStyle(TFormStyle style) { m_prevFormStyle = style; }
    TWindowState PreviewInitialState() const { return m_previewInitialState; }
    void SetPreviewInitialState(TWindowState state) { m_previewInitialState = state; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // A chain of reports run as parts of one document finishes the last page
    // and the export only once, in the report that carries this tag: the
    // chain's last.
    static constexpr int LastInChainTag = 999;

    // --- bands ------------------------------------------------------------------
    // In print order; see RebuildBandList.
    QList<TKRCustomBand *> BandList() const;
    TKRCustomBand *FindBand(TKRBandType type) const;
    // A plain band owned by the report's owner (or the report), named by
    // the type's prefix and the smallest free number.
    TKRBand *CreateBand(TKRBandType type);
    void RebuildBandList();
    void ArrangeBands();
    TKRController *MainController() const { return m_mainController.get(); }
    // Called by a band that is placed on or removed from this report.
    void AddBand(TKRCustomBand *band);
    void RemoveBand(TKRCustomBand *band);
    // Elements lying directly on the report (not on a band).
    QList<TKRPrintable *> Elements() const;

    // --- measuring on the 96-dpi reference device --------------------------------------
    // Height of "A" in the font; 0 when it cannot be measured.
    int TextHeightOf(const QFont &font) const;
    // Extent width of the text plus 1; 0 when it cannot be measured.
    int TextWidthOf(const QFont &font, const QString &text) const;

    // --- run ----------------------------------------------------------------------
    TKRRunState &Run() { return m_run; }
    const TKRRunState &Run() const { return m_run; }
    bool Available() const { return m_run.available; }
    bool Exporting() const { return m_run.exporting; }
    bool FinalPass() const { return m_run.finalPass; }
    TKRExportFilter *ExportFilter() const { return m_run.exportFilter; }
    double CurrentX() const { return m_run.CurrentX; }
    double CurrentY() const { return m_run.CurrentY; }
    int PageNumber() const { return m_run.pageCount; }
    TKRPrinter *Printer() const { return m_printer.get(); }
    // Space left above the page footer area (0.1 mm, rounded).
    double RemainingSpace() const;
    // The datasets of the report's form (searched through owners and
    // containers), gathered at the start of each run.
    TKRDataSetList GatherDataSets() const;
    // The named-expression constants the run overwrites.
    TKREvElement *PageNumberConstant() const { return m_pageNumberConst; }
    TKREvElement *ColumnNumberConstant() const { return m_columnNumberConst; }
    void SetRunConstants(TKREvElement *page, TKREvElement *column) { m_pageNumberConst = page; m_columnNumberConst = column; }

    // --- entry points (all refuse while a run is active) --------------------------
    bool GeneratePages();
    bool RunPreview();
    bool RunPreviewModal();
    bool RunPrint();
    // Gives the pages the preview shows back afterwards; an EKRError of the
    // filter (a file it cannot write) passes on to the caller.
    bool RunExport(TKRExportFilter *filter);
    void CancelReport();
    // Stops the running generation at the next record because going on would
    // print a wrong report; the first message is kept in Run().stopError.
    void StopRunWithError(const QString &message);
    // Runs the engine once; used by the entry points and the designable report.
    virtual void GenerateReport(bool compositePart);
    // Copies the printer settings and page into the page producer.
    void TransferPrinterSettings(TKRPrinter &printer) const;
    // Takes over a page producer (the report owns it); returns the old one.
    std::unique_ptr<TKRPrinter> ReplacePrinter(std::unique_ptr<TKRPrinter> printer);
    // The page producer an export run put aside (the pages the preview
    // shows); nullptr outside an export run.
    TKRPrinter *ShownPrinter() const { return m_shownPrinter.get(); }

    // --- export host -----------------------------------------------------------------
    TKRExportPageGeometry exportPageGeometry() const override;
    bool exportConstant(const QString &name, int &value) const override;
    void setExportConstant(const QString &name, int value) override;
    TKRPrinter *exportPageStore() const override;
    TKRPrinter *exportRunningPrinter() const override;
    void setExportProgressCaption(const QString &caption) override;
    void setExportProgress(int percentage) override;
    QColor exportTextColour() const override { return m_run.exportTextColour; }

    // --- events ---------------------------------------------------------------------
    TKRReportBeforePrintEvent BeforePrint;
    TNotifyEvent AfterPrint;
    TNotifyEvent AfterPreview;
    TKRReportNotifyEvent OnStartPage;
    TKRReportNotifyEvent OnEndPage;
    TKRNeedDataEvent OnNeedData;
    TNotifyEvent OnPreview;
    TKRPrinterSettingsEvent OnGetPrinterSettings;
    TKRPrinterSettingsEvent OnApplyPrinterSettings;
    TKRPrevXEvent OnPrevXEvent;
    TKRStandPrevEvent OnStandPrevEvent;
    // The print-setup hook handed to page producers (the preview's printer
    // button); TEKorvelRep replaces it.
    virtual void PrintSetup(TKRPrinter &printer);
    // True when events may be raised (not while designing).
    bool EventsEnabled() const { return !hasState(Designing); }

    // --- notifications from owned objects -----------------------------------
    void PageChanged(bool geometry);
    void FontChanged();
    bool IsLoading() const { return hasState(Component::Loading); }
    void loaded() override;
    // Every band and element the report's units apply to.
    void ApplyUnits();
    // The report's own width and height follow the page.
    void ApplyPageSize();

    TKRDesignPens DesignPens() const { return TKRDesignPens::current(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // Called with a new page producer, before its run.
    virtual void PreparePrinter(TKRPrinter &printer);

private:
    void ApplyLocaleDefaults();
    void ApplyDefaultPrinterPaper();
    bool StartEntryPoint();
    std::unique_ptr<TKRPrinter> NewPrinter();
    void RunAfterPreview();

    TKRPage *m_page;
    TKorvelRepBands *m_bands;
    TKorvelRepPrinterSettings *m_printerSettings;
    TKorvelRepPrinterSettings *m_userPrinterSettings;
    TFont *m_font;
    TKREvEnvironment *m_functions;
    std::unique_ptr<TKRController> m_mainController;
    QList<QPointer<TKRCustomBand>> m_bandList;
    QPointer<TDataSet> m_dataSet;
    TKRUnit m_units = TKRUnit::MM;
    QStringList m_description;
    QString m_reportTitle;
    TKRReportOptions m_options = TKRReportOptions(TKREnums::FirstPageHeader | TKREnums::LastPageFooter);
    bool m_printIfEmpty = true;
    bool m_showProgress = true;
    bool m_snapToGrid = true;
    QString m_backImageControl;
    TColor m_backgroundColor = clWhite;
    int m_pagesInPreview = 0;
    int m_previewWidth = 500;
    int m_previewHeight = 500;
    bool m_prevShowThumbs = true;
    bool m_prevShowSearch = true;
    TKRZoomState m_prevInitialZoom = krZoomToFit;
    TPrevSaveType m_previewDefaultSaveType = stKRP;
    TFormStyle m_prevFormStyle = TFormStyle::fsNormal;
    TWindowState m_previewInitialState = TWindowState::wsNormal;
    int m_tag = 0;
    TKRRunState m_run;
    std::unique_ptr<TKRPrinter> m_printer;
    std::unique_ptr<TKRPrinter> m_shownPrinter;
    QPointer<TKRPrinter> m_afterPreviewFor; // AfterPreview fired for this producer
    std::unique_ptr<TKRPrinterReport> m_printerLink;
    TKREvElement *m_pageNumberConst = nullptr;
    TKREvElement *m_columnNumberConst = nullptr;
    bool m_rebuilding = false;
    bool m_arranging = false;
};

// The published report, with its data-driven main controller.
class TKorvelRep : public TCustomKorvelRep
{
    Q_OBJECT
    Q_PROPERTY(korvel::TKRPage *Page READ Page)
    Q_PROPERTY(korvel::TKorvelRepBands *Bands READ Bands)
    Q_PROPERTY(korvel::TKorvelRepPrinterSettings *PrinterSettings READ PrinterSettings)
    Q_PROPERTY(korvel::TKREnums::TKRUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(korvel::TFont *Font READ Font)
    Q_PROPERTY(korvel::TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QStringList Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)
    Q_PROPERTY(korvel::TKREnums::TKRReportOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
    Q_PROPERTY(korvel::TKREvEnvironment *Functions READ Functions)
    Q_PROPERTY(QString BackImageControl READ BackImageControl WRITE SetBackImageControl)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(int PagesInPreview READ PagesInPreview WRITE SetPagesInPreview)
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE SetPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE SetPreviewHeight)
    Q_PROPERTY(bool PrevShowThumbs READ PrevShowThumbs WRITE SetPrevShowThumbs)
    Q_PROPERTY(bool PrevShowSearch READ PrevShowSearch WRITE SetPrevShowSearch)
    Q_PROPERTY(korvel::TKREnums::TKRZoomState PrevInitialZoom READ PrevInitialZoom WRITE SetPrevInitialZoom)
    Q_PROPERTY(korvel::TKREnums::TPrevSaveType PreviewDefaultSaveType READ PreviewDefaultSaveType WRITE SetPreviewDefaultSaveType)
    Q_PROPERTY(korvel::TKREnums::TFormStyle PrevFormStyle READ PrevFormStyle WRITE SetPrevFormStyle)
    Q_PROPERTY(korvel::TKREnums::TWindowState PreviewInitialState READ PreviewInitialState WRITE SetPreviewInitialState)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_CLASSINFO("default:ShowProgress", "True")
    Q_CLASSINFO("default:Tag", "0")

public:
    Q_INVOKABLE explicit TKorvelRep(Component *owner = nullptr, QWidget *parent = nullptr);
};

// Label sheets: the first label position to print on (positions before it
// stay empty) and how many labels a loop band named "LabelBand" prints.
class TLabelSettings : public QObject, public Persistent
{
    Q_OBJECT
    Q_PROPERTY(int FirstLabel READ FirstLabel WRITE SetFirstLabel)
    Q_PROPERTY(int LabelCount READ LabelCount WRITE SetLabelCount)

public:
    explicit TLabelSettings(QObject *parent = nullptr) : QObject(parent) {}

    int FirstLabel() const { return m_firstLabel; }
    void SetFirstLabel(int label) { m_firstLabel = label; }
    int LabelCount() const { return m_labelCount; }
    void SetLabelCount(int count) { m_labelCount = count; }

private:
    int m_firstLabel = 0;
    int m_labelCount = 0;
};

// Adds label-sheet printing and automatic preparation; installs its own
// print-setup hook, which also writes bin and duplex into the printer.
class TEKorvelRep : public TKorvelRep
{
    Q_OBJECT
    Q_PROPERTY(korvel::TLabelSettings *LabelSettings READ LabelSettings)
    Q_PROPERTY(bool PrepareAutomatically READ PrepareAutomatically WRITE SetPrepareAutomatically)

public:
    Q_INVOKABLE explicit TEKorvelRep(Component *owner = nullptr, QWidget *parent = nullptr);

    TLabelSettings *LabelSettings() const { return m_labelSettings; }
    bool PrepareAutomatically() const { return m_prepareAutomatically; }
    void SetPrepareAutomatically(bool on) { m_prepareAutomatically = on; }

    void PrintSetup(TKRPrinter &printer) override;

private:
    TLabelSettings *m_labelSettings;
    bool m_prepareAutomatically = false;
};

// The same two additions as TEKorvelRep, for the alternative element family.
class TKRPKorvelrep : public TKorvelRep
{
    Q_OBJECT
    Q_PROPERTY(korvel::TLabelSettings *LabelSettings READ LabelSettings)
    Q_PROPERTY(bool PrepareAutomatically READ PrepareAutomatically WRITE SetPrepareAutomatically)

public:
    Q_INVOKABLE explicit TKRPKorvelrep(Component *owner = nullptr, QWidget *parent = nullptr)
        : TKorvelRep(owner, parent), m_labelSettings(new TLabelSettings(this)) {}

    TLabelSettings *LabelSettings() const { return m_labelSettings; }
    bool PrepareAutomatically() const { return m_prepareAutomatically; }
    void SetPrepareAutomatically(bool on) { m_prepareAutomatically = on; }

private:
    TLabelSettings *m_labelSettings;
    bool m_prepareAutomatically = false;
};

} // namespace korvel
