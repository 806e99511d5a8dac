/*
 * Drives a report run: pages are drawn either onto a QPrinter job or onto PageMetafile pages
 * stored in a TKRPageList for previewing, saving and later printing. BeginDocument, NewPage and
 * EndDocument or AbortDocument must be called in that order. They move m_state from idle to
 * generating to finished, and ClearPages returns it to idle. Positions arrive in tenths of a
 * millimetre and are converted with per-axis factors taken from the screen or the printer.
 * Progress and page availability are posted as events to the viewer. Printer settings are read
 * lazily from the chosen QPrinter and applied before each job.
 */
#include "output/printer.h"

#include "output/krerror.h"
#include "output/messages.h"
#include "output/previewinterface.h"
#include "output/stream.h"
#include "platform/safefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <climits>
#include <cmath>

namespace korvel {

namespace {

// This factor is the horizontal fallback when the printer reports no usable resolution.
// BeginDocument also passes it as the vertical floor.
constexpr long double LowFactor = 0.37795L;
constexpr int CopyBlock = 10240;

// The printer chosen by setStandardPrinter. It stays null until that call, or until
// standardPrinter installs the default one.
QPrinter *&standardPrinterSlot()
{
    static QPrinter *printer = nullptr;
    return printer;
}

TKRPrinter::ProgressWindowFactory &progressFactory()
{
    static TKRPrinter::ProgressWindowFactory factory;
    return factory;
}

// Rounds half to even. rint rounds exactly as nearbyint does (both follow
// the current rounding mode) without saving and restoring the floating-point
// environment on every call, which made each conversion costly.
int roundEven(long double v)
{
    // Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return int(std::rint(v));
}

} // namespace

TKRPrinter::TKRPrinter(QObject *parent) : QObject(parent)
{
    setFactorsFromScreen();
}

TKRPrinter::~TKRPrinter()
{
    // Cleanup is needed only for a run still generating, or one with a page canvas or print job
    // open. ClearPages also aborts an open print job.
    if (m_state == psGenerating || m_canvas || m_jobPainter)
        ClearPages();
}

// --- conversions ----------------------------------------------------------

namespace {

// roundEven(v * factor), every element placing its texts and backgrounds
// asks for. Long-double arithmetic is slow; in double the product is off by
// far less than 1e-6 of a pixel, so it rounds the same way unless it lies
// that close to a half, where the long-double product decides as before.
int roundEvenProduct(double v, long double factor)
{
    const double p = v * double(factor);
    const double r = std::rint(p);
    // The fast path applies only when the double product is below 1e9 in size and more than 1e-6
    // away from a tie. An exact product such as 12.5 falls through to the long-double path.
    if (std::fabs(p) < 1e9 && std::fabs(std::fabs(p - r) - 0.5) > 1e-6)
        return int(r);
    return roundEven(v * factor);
}

} // namespace

// Positions are shifted by the unprintable margin before scaling, so a point on that margin maps
// to device 0. Widths and heights are not shifted.
int TKRPrinter::DeviceX(double x) const { return roundEvenProduct(x - m_leftWaste, m_dotsX); }
int TKRPrinter::DeviceY(double y) const { return roundEvenProduct(y - m_topWaste, m_dotsY); }
int TKRPrinter::DeviceWidth(double w) const { return roundEven(w * m_dotsX); }
int TKRPrinter::DeviceHeight(double h) const { return roundEven(h * m_dotsY); }

int TKRPrinter::PaperWidth() const
{
    const QSize p = m_settings.portraitPaper();
    // Orientation 1 swaps the sides of the portrait paper.
    return m_settings.orientation == 1 ? p.height() : p.width();
}

int TKRPrinter::PaperLength() const
{
    const QSize p = m_settings.portraitPaper();
    return m_settings.orientation == 1 ? p.width() : p.height();
}

void TKRPrinter::setFactorsFromScreen()
{
    // The factor is pixels per tenth of a millimetre; at 96 dpi it is 96/254 ≈ 0.378.
    m_dotsX = m_dotsY = (long double)TextMeasure::Dpi / 254.0L;
}

void TKRPrinter::setFactorsFromPrinter(double verticalFloor)
{
    QPrinter *printer = printerInstalled() ? printerObject() : nullptr;
    m_dotsX = printer ? (long double)printer->logicalDpiX() / 254.0L : 0;
    m_dotsY = printer ? (long double)printer->logicalDpiY() / 254.0L : 0;
    // With no printer, or a factor below 0.1, horizontal falls back to LowFactor and vertical to
    // the caller's floor.
    if (m_dotsX < 0.1L)
        m_dotsX = LowFactor;
    if (m_dotsY < 0.1L)
        m_dotsY = verticalFloor;
}

// --- documents ------------------------------------------------------------

void TKRPrinter::BeginDocument()
{
    // Only an idle printer may start a run, so a finished run must be cleared first.
    if (m_state != psIdle)
        throw EKRError(QStringLiteral("Printer niet klaar"));
    discardOpenPage();
    m_available = 0;
    m_progress = 0;
    m_cancelled = false;
    m_loadedFromFile = false;
    m_error.clear();
    m_pageCount = 0;
    m_pagesThisDocument = 0;
    if (m_destination == pdPrinter) {
        ensureSettingsRead();
        if (printerInstalled()) {
            applyPrinterSettings();
            m_settings.readOffsets(*printerObject());
        }
        // When printing, the unprintable offsets become the waste subtracted from every position.
        m_leftWaste = m_settings.leftOffset;
        m_topWaste = m_settings.topOffset;
        setFactorsFromPrinter(double(LowFactor));
    } else {
        m_leftWaste = m_topWaste = 0;
        // Stored pages go into a fresh stream owned by the list. attach frees any stream left from
        // an earlier run.
        m_pages.attach(new TKRStream(m_settings.memoryLimit), true);
        m_pages.setCompression(m_compression);
        setFactorsFromScreen();
    }
    m_state = psGenerating;
}

void TKRPrinter::NewPage()
{
    if (m_state != psGenerating)
        throw EKRError(QStringLiteral("Illegal call to NewPage"));
    // The previous page is finished and announced only when the next one begins, so the viewer
    // hears of a page only once it is stored.
    if (m_canvas) {
        finishOpenPage();
        notifyAvailable(m_available + 1);
    }
    ++m_pageCount;
    ++m_pagesThisDocument;
    if (m_destination == pdPrinter)
        openPrinterPage();
    else
        openStorePage();
}

void TKRPrinter::openStorePage()
{
    setFactorsFromScreen();
    // The metafile is sized in screen pixels from the paper size in tenths of a millimetre.
    m_page = std::make_unique<PageMetafile>(QSize(DeviceWidth(PaperWidth()), DeviceHeight(PaperLength())));
    m_pagePainter = std::make_unique<QPainter>(m_page.get());
    m_canvas = m_pagePainter.get();
    m_pageIsScratch = false;
    m_hyperlinks.clear();
}

void TKRPrinter::openPrinterPage()
{
    const int page = m_pagesThisDocument;
    QPrinter *printer = printerInstalled() ? printerObject() : nullptr;
    // Only pages inside the first/last range reach the printer. The job painter is begun on the
    // first such page, so a run with no page in range never starts a job.
    if (printer && inPrintedRange(page)) {
        if (!m_jobPainter) {
            printer->setDocName(m_title);
            auto painter = std::make_unique<QPainter>();
            // If begin fails, the painter is dropped and the page falls through to a scratch sheet
            // below.
            if (painter->begin(printer))
                m_jobPainter = std::move(painter);
        } else {
            printer->newPage();
            // A page starts from a clean canvas, as a new sheet's would.
            m_jobPainter->resetTransform();
            m_jobPainter->setClipping(false);
        }
        if (m_jobPainter) {
            setFactorsFromPrinter(1.0);
            m_canvas = m_jobPainter.get();
            m_pageIsScratch = false;
            return;
        }
    }
    // Pages outside the range are drawn all the same, on a sheet nobody sees,
    // so the report's page-dependent state stays as it would be.
    setFactorsFromPrinter(1.0);
    m_page = std::make_unique<PageMetafile>(QSize(DeviceWidth(PaperWidth()), DeviceHeight(PaperLength())));
    m_pagePainter = std::make_unique<QPainter>(m_page.get());
    m_canvas = m_pagePainter.get();
    m_pageIsScratch = true;
}

void TKRPrinter::finishOpenPage()
{
    if (!m_canvas)
        return;
    // The painter must end before the metafile is stored. The page is then released whether or not
    // storing succeeded.
    if (m_destination == pdPageStore && m_page) {
        m_pagePainter->end();
        m_canvas = nullptr;
        m_pagePainter.reset();
        const bool stored = m_pages.addPage(*m_page);
        m_page.reset();
        m_hyperlinks.clear();
        if (!stored) {
            m_error = m_pages.errorString();
            // The exception comes only after the painter and page are released, so no canvas is
            // left open.
            throw EKRError(QStringLiteral("De pagina kan niet worden opgeslagen: %1").arg(m_error));
        }
        return;
    }
    // Printer and scratch pages are not kept. This only drops a scratch sheet and the canvas
    // pointer, and leaves the job painter open.
    discardOpenPage();
}

// Drops the open page without storing it; a print job stays open.
void TKRPrinter::discardOpenPage()
{
    if (m_pagePainter && m_pagePainter->isActive())
        m_pagePainter->end();
    m_pagePainter.reset();
    m_page.reset();
    m_canvas = nullptr;
    m_hyperlinks.clear();
}

void TKRPrinter::EndDocument()
{
    if (m_state != psGenerating)
        return;
    bool finished = false;
    if (m_destination == pdPrinter) {
        // For the printer, a page counts as finished when a canvas, real or scratch, was open.
        finished = m_canvas != nullptr;
        discardOpenPage();
        endPrintJob();
    } else if (m_pagesThisDocument > 0 && m_canvas) {
        finishOpenPage();
        finished = true;
    }
    m_state = psFinished;
    // With no page at all there is nothing more to announce to a viewer.
    notifyAvailable(finished ? m_available + 1 : m_available);
    // Delivers events already posted, such as the final PageAvailable, before the header is
    // written or AfterPrint runs.
    QCoreApplication::processEvents();
    if (m_destination == pdPageStore) {
        // Until now the stream's header came from the first page and records a count of 1. This
        // write stores the final count.
        if (!m_pages.writeHeader())
            m_error = m_pages.errorString();
    } else if (AfterPrint) {
        AfterPrint();
    }
}

void TKRPrinter::AbortDocument()
{
    if (m_state != psGenerating)
        return;
    if (m_destination == pdPrinter) {
        discardOpenPage();
        if (m_jobPainter) {
            if (QPrinter *printer = printerObject())
                printer->abort();
            endPrintJob();
        }
    } else {
        // While the report is exporting, the open page is not stored.
        if (m_canvas && m_page && !(m_report && m_report->isExporting())) {
            try {
                finishOpenPage();
            } catch (const EKRError &) {
                // The run is being abandoned; the stored pages stay readable.
            }
        }
        discardOpenPage();
        // The header is brought up to date here too, so a run stopped half way
        // can still be saved and loaded with all its pages.
        if (m_pages.stream() && m_pages.pageCount() > 0)
            m_pages.writeHeader();
    }
    m_state = psFinished;
}

void TKRPrinter::endPrintJob()
{
    if (m_jobPainter) {
        if (m_jobPainter->isActive())
            m_jobPainter->end();
        m_jobPainter.reset();
    }
    // The canvas pointer is dropped only when no page painter is open, that is, when it pointed at
    // the job painter.
    if (m_canvas && !m_pagePainter)
        m_canvas = nullptr;
}

void TKRPrinter::Cancel()
{
    m_cancelled = true;
}

void TKRPrinter::ClearPages()
{
    // Cancel only sets a flag; the state is set to idle below in any case.
    if (m_state == psGenerating)
        Cancel();
    discardOpenPage();
    if (m_jobPainter) {
        if (QPrinter *printer = printerObject())
            printer->abort();
        endPrintJob();
    }
    m_pages.clear();
    m_pageCount = 0;
    m_pagesThisDocument = 0;
    m_available = 0;
    m_loadedFromFile = false;
    m_state = psIdle;
}

void TKRPrinter::SetProgress(int percentage)
{
    m_progress = percentage;
    post(KRMessage::Progress, percentage);
}

void TKRPrinter::notifyAvailable(int pages)
{
    // A viewer never hears of a page that cannot be read.
    m_available = qBound(0, pages, m_pageCount);
    post(KRMessage::PageAvailable, m_available);
}

void TKRPrinter::post(QEvent::Type type, qintptr wParam)
{
    // Without a viewer, notices are dropped. A posted event is owned and deleted by Qt's event
    // queue.
    if (m_viewer)
        QCoreApplication::postEvent(m_viewer, new TKRMessageEvent(type, wParam));
}

void TKRPrinter::notifyReportClosed()
{
    if (!m_report)
        return;
    if (QObject *window = m_report->messageWindow()) {
        // The event is sent, not posted, so the window handles it before this returns, while the
        // producer given as lParam still exists.
        TKRMessageEvent event(KRMessage::ProducerClosed, 0, this);
        QCoreApplication::sendEvent(window, &event);
    }
}

void TKRPrinter::setPreviewShowing(bool showing)
{
    const bool was = m_previewShowing;
    m_previewShowing = showing;
    // Only a change from showing to hidden counts as closing. It cancels a run still generating
    // and then calls PreviewClosed.
    if (was && !showing) {
        if (m_state == psGenerating)
            Cancel();
        if (PreviewClosed)
            PreviewClosed();
    }
}

void TKRPrinter::setProgressWindowFactory(ProgressWindowFactory factory)
{
    progressFactory() = std::move(factory);
}

QWidget *TKRPrinter::createProgressWindow(TKRPrinter &printer, const QString &caption)
{
    // Returns nullptr when no factory has been set.
    return progressFactory() ? progressFactory()(printer, caption) : nullptr;
}

// --- stored pages ---------------------------------------------------------

std::unique_ptr<PageMetafile> TKRPrinter::PageByNumber(int n)
{
    // Pages can be read while generating. A page counted but still open is not in the list yet, so
    // readPage returns nullptr for it.
    if (m_state != psGenerating && m_state != psFinished)
        return nullptr;
    if (n < 1 || n > m_pageCount)
        return nullptr;
    return m_pages.readPage(n);
}

QImage TKRPrinter::renderPage(int n, double dpi)
{
    const std::unique_ptr<PageMetafile> page = PageByNumber(n);
    // A missing page or a dpi of zero or less gives a null image.
    if (!page || dpi <= 0)
        return {};
    return page->toImage(dpi);
}

bool TKRPrinter::savePagePng(int n, double dpi, const QString &fileName)
{
    const QImage image = renderPage(n, dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is encoded into memory first, so writeAll is only reached when encoding succeeded.
    return !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")
           && SafeFile::writeAll(fileName, bytes, &m_error);
}

bool TKRPrinter::LoadFromFile(const QString &fileName)
{
    // Any previous run, finished or still generating, is cleared first.
    if (m_state != psIdle)
        ClearPages();
    m_error.clear();
    std::unique_ptr<TKRStream> stream = TKRStream::openFile(fileName, &m_error);
    if (!stream)
        return false;
    m_pages.attach(stream.release(), true);
    // Each failure detaches and frees the stream, so a rejected file leaves no pages behind.
    const auto fail = [this](const QString &message) {
        m_error = message;
        m_pages.clear();
        return false;
    };
    if (!m_pages.readHeader())
        return fail(m_pages.errorString());
    const int count = m_pages.pageCount();
    if (const int damaged = m_pages.firstDamagedRecord())
        return fail(QStringLiteral("Het opgeslagen rapport \"%1\" is beschadigd: pagina %2 is beschadigd.")
                        .arg(fileName).arg(damaged));
    // Beyond the chain check, reading the last page checks that its body decodes into a page.
    if (count > 0 && !m_pages.readPage(count))
        return fail(QStringLiteral("Het opgeslagen rapport \"%1\" is beschadigd.").arg(fileName));
    m_pageCount = count;
    m_pagesThisDocument = count;
    setFactorsFromScreen();
    m_leftWaste = m_topWaste = 0;
    if (count > 0) {
        const std::unique_ptr<PageMetafile> first = m_pages.readPage(1);
        if (!first)
            return fail(QStringLiteral("Het opgeslagen rapport \"%1\" is beschadigd.").arg(fileName));
        // Page pixels go back to whole units of 4 mm: pixels / factor gives tenths of a
        // millimetre, and /40 truncates to 4-mm units. An A4 page of 2100 × 2970 tenths gives 52 ×
        // 74, matching int(210/4) and int(297/4).
        const int width = int((long double)first->size().width() / m_dotsX / 40);
        const int height = int((long double)first->size().height() / m_dotsY / 40);
        bool matched = false;
        // Only Letter through ESheet are tried. Either side order matches, and the swapped order
        // means orientation 1.
        for (int i = int(TKRPaperSize::Letter); i <= int(TKRPaperSize::ESheet) && !matched; ++i) {
            const QSizeF mm = paperDimensionsMM(TKRPaperSize(i));
            const int w = int(mm.width() / 4), h = int(mm.height() / 4);
            if (w == width && h == height) {
                m_settings.paperSize = TKRPaperSize(i);
                m_settings.orientation = 0;
                matched = true;
            } else if (w == height && h == width) {
                m_settings.paperSize = TKRPaperSize(i);
                m_settings.orientation = 1;
                matched = true;
            }
        }
        // Whole units of 4 mm miss sizes whose pixel width rounds down across
        // a unit boundary (A3 and A5 at 96 dpi); a page within a millimetre
        // of a size is that size.
        const double widthMM = (long double)first->size().width() / m_dotsX / 10;
        const double heightMM = (long double)first->size().height() / m_dotsY / 10;
        for (int i = int(TKRPaperSize::Letter); i <= int(TKRPaperSize::ESheet) && !matched; ++i) {
            const QSizeF mm = paperDimensionsMM(TKRPaperSize(i));
            auto close = [](double a, double b) { return std::abs(a - b) <= 1.0; };
            if (close(mm.width(), widthMM) && close(mm.height(), heightMM)) {
                m_settings.paperSize = TKRPaperSize(i);
                m_settings.orientation = 0;
                matched = true;
            } else if (close(mm.width(), heightMM) && close(mm.height(), widthMM)) {
                m_settings.paperSize = TKRPaperSize(i);
                m_settings.orientation = 1;
                matched = true;
            }
        }
        // When no size is matched, the paper size setting stays and only the orientation follows
        // the page's shape.
        if (!matched)
            m_settings.orientation = height < width ? 1 : 0;
    }
    m_state = psFinished;
    m_available = count;
    // A loaded file has no viewer set, so no notices are posted for it.
    m_viewer = nullptr;
    // This flag makes PrintStoredPages print the stored pages instead of asking the report to run
    // again.
    m_loadedFromFile = true;
    return true;
}

bool TKRPrinter::SaveToFile(const QString &fileName)
{
    if (m_state != psFinished || !m_pages.stream())
        return false;
    TKRStream &stream = *m_pages.stream();
    // Holding the stream's lock keeps readPage calls, which take the same lock, from moving the
    // position during the copy.
    QMutexLocker guard(&stream.lock());
    // Written aside and renamed at the end, so a failed save leaves an
    // existing file of that name as it was.
    SafeFile file(fileName);
    if (!file.open()) {
        m_error = file.errorString();
        return false;
    }
    const qint64 back = stream.position();
    stream.seek(0);
    QByteArray block(CopyBlock, Qt::Uninitialized);
    bool ok = true;
    // Copies the whole stream, header included, in 10240-byte blocks. The copy stops on a read of
    // 0 or less, or on a failed write.
    for (qint64 n; ok && (n = stream.read(block.data(), CopyBlock)) > 0;)
        ok = file.write(block.constData(), n);
    // The position is restored because page lookups start from where the stream stands.
    stream.seek(back);
    if (!ok || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

void TKRPrinter::PrintStoredPages()
{
    // A report that does not print from stored pages is asked, with a posted PrintAgain, to run
    // again. Files loaded from disk are always printed from their pages.
    if (m_report && !m_loadedFromFile && !m_report->printMetaFile() && m_state == psFinished) {
        if (QObject *window = m_report->messageWindow())
            QCoreApplication::postEvent(window, new TKRMessageEvent(KRMessage::PrintAgain, 0, this));
        return;
    }
    if (m_state != psFinished)
        return;
    ensureSettingsRead();
    if (!printerInstalled())
        return;
    QPrinter *printer = printerObject();
    printer->setDocName(m_title);
    endPrintJob();
    applyPrinterSettings();
    m_settings.readOffsets(*printer);
    // A cancel of the generation that made these pages must not stop printing them.
    m_cancelled = false;
    // With m_firstPage 3 and m_lastPage 0, a 10-page run prints pages 3..10.
    const int first = m_firstPage > 0 ? m_firstPage : 1;
    // Sheets past the last stored page would come out blank.
    const int last = m_lastPage > 0 ? qMin(m_lastPage, m_pageCount) : m_pageCount;
    if (first > last)
        return;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer)) {
        m_error = QStringLiteral("Het afdrukken kan niet beginnen.");
        return;
    }
    QPointer<QWidget> progressWindow;
    // During printing, progress notices go to the progress window, and the previous viewer is
    // restored afterwards.
    QPointer<QObject> previousViewer = m_viewer;
    if (m_report && m_report->showProgress() && progressFactory()) {
        progressWindow = progressFactory()(*this, QStringLiteral("Aan het printen"));
        if (progressWindow) {
            progressWindow->show();
            m_viewer = progressWindow.data();
        }
    }
    // Printer factors are in pixels per tenth of a millimetre, like m_dotsX and m_dotsY.
    const long double fx = (long double)printer->logicalDpiX() / 254.0L;
    const long double fy = (long double)printer->logicalDpiY() / 254.0L;
    const QSizeF pageSize = m_report ? m_report->pageSize() : QSizeF(PaperWidth(), PaperLength());
    const double left = m_settings.leftOffset, top = m_settings.topOffset;
    // The target is shifted up and left by the unprintable offsets. At 600 dpi (factor ≈ 2.362), a
    // left offset of 50 puts x at roundEven(-118.1) = -118.
    const QRect target(QPoint(roundEven(-(left * fx)), roundEven(-(top * fy))),
                       QPoint(roundEven((pageSize.width() - left) * fx), roundEven((pageSize.height() - top) * fy)));
    const int length = last - first + 1;
    bool aborted = false;
    for (int n = first; n <= last; ++n) {
        QCoreApplication::processEvents();
        // Progress counts pages within the range: page 2 of 4 gives 50.
        SetProgress(roundEven((long double)(n - first + 1) / length * 100));
        if (const std::unique_ptr<PageMetafile> page = m_pages.readPage(n))
            page->replay(*painter, QRectF(target.topLeft(), QSizeF(target.right() - target.left(),
                                                                   target.bottom() - target.top())));
        // Cancel is checked after each page, since the events processed at the top of the loop can
        // set it.
        if (m_cancelled) {
            printer->abort();
            aborted = true;
            break;
        }
        if (n < last)
            printer->newPage();
    }
    // The QPointer is null if the window was deleted meanwhile, so it is only deleted when it
    // still exists.
    if (progressWindow)
        delete progressWindow.data();
    m_viewer = previousViewer;
    if (painter->isActive())
        painter->end();
    Q_UNUSED(aborted)
    if (AfterPrint)
        AfterPrint();
}

void TKRPrinter::ShowPreview()
{
    if (CustomPreview) {
        CustomPreview(*this, false);
        return;
    }
    // The interface lives only for this statement and is destroyed once show returns.
    TKRPreviewInterface::create()->show(*this);
}

void TKRPrinter::ShowPreviewModal()
{
    if (CustomPreview) {
        CustomPreview(*this, true);
        return;
    }
    TKRPreviewInterface::create()->showModal(*this);
}

// --- printer setup --------------------------------------------------------

QPrinter *TKRPrinter::standardPrinter()
{
    QPrinter *&slot = standardPrinterSlot();
    if (!slot) {
        // Created once on first use and kept for the whole process.
        static QPrinter processPrinter(QPrinter::HighResolution);
        slot = &processPrinter;
    }
    return slot;
}

void TKRPrinter::setStandardPrinter(QPrinter *printer)
{
    standardPrinterSlot() = printer;
}

QPrinter *TKRPrinter::printerObject()
{
    // An explicit override comes first, then the process-wide printer. Otherwise a private printer
    // is made on first use and named from printerIndex when that index is in range.
    if (m_printerOverride)
        return m_printerOverride;
    if (m_settings.useStandardPrinter)
        return standardPrinter();
    if (!m_privatePrinter) {
        m_privatePrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (m_settings.printerIndex >= 0 && m_settings.printerIndex < names.size())
            m_privatePrinter->setPrinterName(names.at(m_settings.printerIndex));
    }
    return m_privatePrinter.get();
}

void TKRPrinter::setPrinterObject(QPrinter *printer)
{
    m_printerOverride = printer;
    readPrinterSettings(true);
}

bool TKRPrinter::printerInstalled()
{
    QPrinter *printer = printerObject();
    if (!printer || !printer->isValid())
        return false;
    // A PDF printer counts as installed only when it has an output file name.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return !printer->outputFileName().isEmpty();
    return true;
}

void TKRPrinter::setPrinterIndex(int index)
{
    // Nothing changes when the index is the same and settings are already attached.
    if (index == m_settings.printerIndex && m_settings.attached)
        return;
    m_settings.printerIndex = index;
    if (m_privatePrinter) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (index >= 0 && index < names.size())
            m_privatePrinter->setPrinterName(names.at(index));
    }
    readPrinterSettings(true);
}

void TKRPrinter::setUseStandardPrinter(bool on)
{
    if (on == m_settings.useStandardPrinter)
        return;
    m_settings.useStandardPrinter = on;
    readPrinterSettings(true);
}

bool TKRPrinter::readPrinterSettings(bool force)
{
    QPrinter *printer = printerObject();
    // Settings are cached per printer object; force, or a different printer, reads them again.
    if (!force && m_settingsReadFor == printer && m_settings.attached)
        return true;
    const bool ok = m_settings.read(printerInstalled() ? printer : nullptr, m_settings.printerIndex);
    // A failed read records no printer, so the next ensureSettingsRead tries again.
    m_settingsReadFor = ok ? printer : nullptr;
    return ok;
}

void TKRPrinter::ensureSettingsRead()
{
    if (!m_settingsReadFor)
        readPrinterSettings(false);
}

void TKRPrinter::applyPrinterSettings()
{
    if (QPrinter *printer = printerInstalled() ? printerObject() : nullptr)
        m_settings.apply(*printer);
}

// Without a driver nothing can be refused, so every value is taken.
bool TKRPrinter::driverSupports(quint32 field)
{
    ensureSettingsRead();
    // Otherwise the field's bit must be set in the driver's supported mask.
    return !m_settings.attached || (m_settings.devMode.supported & field);
}

bool TKRPrinter::setOrientation(int orientation)
{
    if (!driverSupports(TKRDeviceMode::fOrientation))
        return false;
    // Any value other than 1 is stored as 0.
    m_settings.orientation = orientation == 1 ? 1 : 0;
    return true;
}

bool TKRPrinter::setPaperSize(TKRPaperSize size)
{
    ensureSettingsRead();
    // Default is always accepted; any other size must be in the attached driver's paper list.
    if (size != TKRPaperSize::Default && m_settings.attached && !m_settings.paperSupported[size_t(size)])
        return false;
    m_settings.paperSize = size;
    return true;
}

void TKRPrinter::setCustomPaperSize(int width, int length)
{
    ensureSettingsRead();
    m_settings.paperWidth = width;
    m_settings.paperLength = length;
}

bool TKRPrinter::setCopies(int copies)
{
    if (!driverSupports(TKRDeviceMode::fCopies))
        return false;
    m_settings.copies = copies;
    return true;
}

bool TKRPrinter::setDuplex(bool on)
{
    if (!driverSupports(TKRDeviceMode::fDuplex))
        return false;
    m_settings.duplex = on;
    return true;
}

bool TKRPrinter::setBin(TKRBin bin)
{
    if (!driverSupports(TKRDeviceMode::fDefaultSource))
        return false;
    m_settings.bin = bin;
    return true;
}

bool TKRPrinter::inPrintedRange(int page) const
{
    // Pages are numbered from 1 within a document. A first or last of 0 or less leaves that side
    // unbounded.
    return page >= (m_firstPage > 0 ? m_firstPage : 1) && page <= rangeLast();
}

int TKRPrinter::rangeLast() const
{
    return m_lastPage > 0 ? m_lastPage : INT_MAX;
}

} // namespace korvel
