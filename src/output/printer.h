#pragma once

#include "output/pagelist.h"
#include "output/printersettings.h"
#include "platform/pagemetafile.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace korvel {

class TKRExportFilter;

// What the page producer needs of the report that owns it. The report lives
// in a higher layer and implements this.
class TKRPrinterReport
{
public:
    virtual ~TKRPrinterReport() = default;
    // Receives the "generate again for the printer" and "producer closed" notices.
    virtual QObject *messageWindow() = 0;
    virtual bool printMetaFile() const = 0;
    virtual bool showProgress() const = 0;
    virtual bool isExporting() const = 0;
    // The report page's width and length, 0.1 mm.
    virtual QSizeF pageSize() const = 0;
};

// The page producer of a report run: begins documents, hands the elements a
// canvas in device pixels for each page, and sends the pages to the page
// store (stored page metafiles, readable while generating) or straight to the
// printer. Stored pages can be printed, saved as .KRP and loaded back.
class TKRPrinter : public QObject
{
    Q_OBJECT
public:
    enum TKRPrinterDestination { pdPageStore, pdPrinter };
    Q_ENUM(TKRPrinterDestination)
    enum TKRPrinterState { psIdle, psGenerating, psFinished };
    Q_ENUM(TKRPrinterState)

    // Shows the printing progress; the producer frees it when printing ends.
    using ProgressWindowFactory = std::function<QWidget *(TKRPrinter &printer, const QString &caption)>;

    explicit TKRPrinter(QObject *parent = nullptr);
    ~TKRPrinter() override;

    // --- documents
    void BeginDocument();
    void NewPage();
    void EndDocument();
    void AbortDocument();
    void Cancel();
    void ClearPages();
    void SetProgress(int percentage);

    // --- stored pages
    std::unique_ptr<PageMetafile> PageByNumber(int n);
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName);
    void PrintStoredPages();
    void ShowPreview();
    void ShowPreviewModal();
    // The stored page n drawn on a white sheet at dpi; null when there is none.
    QImage renderPage(int n, double dpi);
    bool savePagePng(int n, double dpi, const QString &fileName);
    // Tells the report that its producer goes (the report frees it or stops).
    void notifyReportClosed();

    // --- drawing
    QPainter *PageCanvas() const { return m_canvas; }
    int DeviceX(double x) const;
    int DeviceY(double y) const;
    int DeviceWidth(double w) const;
    int DeviceHeight(double h) const;
    long double DotsPerUnitX() const { return m_dotsX; }
    long double DotsPerUnitY() const { return m_dotsY; }
    double leftWaste() const { return m_leftWaste; }
    double topWaste() const { return m_topWaste; }
    int PaperWidth() const;
    int PaperLength() const;

    // Clickable areas of the open page (device pixels); dropped at page end.
    struct Hyperlink { QRect area; QString target; };
    void addHyperlink(const QRect &area, const QString &target) { m_hyperlinks.append({area, target}); }
    QList<Hyperlink> hyperlinks() const { return m_hyperlinks; }

    // --- state
    TKRPrinterDestination destination() const { return m_destination; }
    void setDestination(TKRPrinterDestination d) { m_destination = d; }
    TKRPrinterState state() const { return m_state; }
    int PageCount() const { return m_pageCount; }
    int pagesThisDocument() const { return m_pagesThisDocument; }
    int availablePages() const { return m_available; }
    int progress() const { return m_progress; }
    bool cancelled() const { return m_cancelled; }
    bool loadedFromFile() const { return m_loadedFromFile; }
    bool previewShowing() const { return m_previewShowing; }
    void setPreviewShowing(bool showing);
    bool compression() const { return m_compression; }
    void setCompression(bool on) { m_compression = on; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // Why the last page could not be stored or the last file not read.
    QString errorString() const { return m_error; }
    TKRPageList &pageList() { return m_pages; }

    // --- links
    void setReport(TKRPrinterReport *report) { m_report = report; }
    TKRPrinterReport *report() const { return m_report; }
    void setViewer(QObject *viewer) { m_viewer = viewer; }
    QObject *viewer() const { return m_viewer; }
    std::function<void()> AfterPrint;
    std::function<void()> PreviewClosed;
    std::function<void(TKRPrinter &printer, bool modal)> CustomPreview;
    // Installed by the report whose pages these are: its own printer set-up
    // dialog, and one generation run of the report into an export filter
    // (false when the report could not start one).
    std::function<void(TKRPrinter &printer)> PrintSetupHook;
    std::function<bool(TKRExportFilter &filter)> ExportHook;
    static void setProgressWindowFactory(ProgressWindowFactory factory);
    // A progress window for printer from the installed factory, or nullptr.
    static QWidget *createProgressWindow(TKRPrinter &printer, const QString &caption);

    // --- printer setup
    TPrinterSettings &settings() { return m_settings; }
    const TPrinterSettings &settings() const { return m_settings; }
    // The printer used; by default the process-wide printer or a private one
    // for the printer index. setPrinterObject overrides both (not owned).
    QPrinter *printerObject();
    void setPrinterObject(QPrinter *printer);
    static QPrinter *standardPrinter();
    static void setStandardPrinter(QPrinter *printer);
    bool printerInstalled();
    int printerIndex() const { return m_settings.printerIndex; }
    void setPrinterIndex(int index);
    // Reads the driver's settings unless they were read for this printer.
    bool readPrinterSettings(bool force = false);
    void applyPrinterSettings();

    int orientation() const { return m_settings.orientation; }
    bool setOrientation(int orientation);
    TKRPaperSize paperSize() const { return m_settings.paperSize; }
    bool setPaperSize(TKRPaperSize size);
    void setCustomPaperSize(int width, int length);
    int copies() const { return m_settings.copies; }
    bool setCopies(int copies);
    bool duplex() const { return m_settings.duplex; }
    bool setDuplex(bool on);
    int extendedDuplex() const { return m_settings.extendedDuplex; }
    void setExtendedDuplex(int code) { m_settings.extendedDuplex = code; }
    TKRBin bin() const { return m_settings.bin; }
    bool setBin(TKRBin bin);
    void setCustomBin(bool use, int code) { m_settings.useCustomBin = use; m_settings.customBinCode = code; }
    void setCustomPaper(bool use, int code) { m_settings.useCustomPaper = use; m_settings.customPaperCode = code; }
    int printQuality() const { return m_settings.printQuality; }
    void setPrintQuality(int q) { m_settings.printQuality = q; }
    int collate() const { return m_settings.collate; }
    void setCollate(int c) { m_settings.collate = c; }
    int colorOption() const { return m_settings.colorOption; }
    void setColorOption(int c) { m_settings.colorOption = c; }
    int firstPage() const { return m_firstPage; }
    void setFirstPage(int page) { m_firstPage = page; }
    int lastPage() const { return m_lastPage; }
    void setLastPage(int page) { m_lastPage = page; }
    qint64 memoryLimit() const { return m_settings.memoryLimit; }
    void setMemoryLimit(qint64 limit) { m_settings.memoryLimit = limit; }
    bool useStandardPrinter() const { return m_settings.useStandardPrinter; }
    void setUseStandardPrinter(bool on);

private:
    void finishOpenPage();
    void openStorePage();
    void openPrinterPage();
    bool inPrintedRange(int page) const;
    int rangeLast() const;
    void setFactorsFromScreen();
    void setFactorsFromPrinter(double verticalFloor);
    void notifyAvailable(int pages);
    void post(QEvent::Type type, qintptr wParam);
    bool driverSupports(quint32 field);
    void ensureSettingsRead();
    void endPrintJob();
    void discardOpenPage();

    TKRPrinterDestination m_destination = pdPageStore;
    TKRPrinterState m_state = psIdle;
    int m_pageCount = 0;
    int m_pagesThisDocument = 0;
    int m_available = 0;
    int m_progress = 0;
    bool m_cancelled = false;
    bool m_loadedFromFile = false;
    bool m_previewShowing = false;
    bool m_compression = false;
    long double m_dotsX = 0;
    long double m_dotsY = 0;
    double m_leftWaste = 0;
    double m_topWaste = 0;
    std::unique_ptr<PageMetafile> m_page;   // open page (store, or scratch when printing)
    QPainter *m_canvas = nullptr;           // the page's painter or the print job's
    std::unique_ptr<QPainter> m_pagePainter;
    bool m_pageIsScratch = false;
    QList<Hyperlink> m_hyperlinks;
    std::unique_ptr<QPainter> m_jobPainter; // open print job
    TKRPageList m_pages;
    TPrinterSettings m_settings;
    QPrinter *m_printerOverride = nullptr;
    std::unique_ptr<QPrinter> m_privatePrinter;
    const QPrinter *m_settingsReadFor = nullptr;
    int m_firstPage = 0;
    int m_lastPage = 0;
    QString m_title;
    QString m_error;
    TKRPrinterReport *m_report = nullptr;
    QPointer<QObject> m_viewer;
};

} // namespace korvel
