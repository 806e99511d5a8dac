/*
 * Shows one page of a page producer at a time. TKRPreview is a scroll area that owns a
 * TKRPreviewImage: it tells the image which page to load and sizes it for the zoom, a percentage
 * of pagePixels(), the page at 100 %. The image paints its page, frame and red search outlines
 * once into a pixmap and reuses that pixmap until its size or content changes. Fit and width modes
 * recompute the zoom on every resize. Producer notices arrive as custom events; they load the
 * awaited page once it exists and pass progress on to callbacks.
 */
#include "preview/preview.h"

#include "output/messages.h"
#include "output/papersizes.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "preview/search.h"
#include "report/report.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace korvel {

namespace {

// Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return int(std::nearbyint(v)); }

// Letter is what a view without a producer assumes.
constexpr double LetterWidthMM = 215.9;
constexpr double LetterLengthMM = 279.4;

} // namespace

// nullptr also when the report's message window is not a TCustomKorvelRep, since qobject_cast
// checks the type.
TCustomKorvelRep *reportOfPrinter(const TKRPrinter *printer)
{
    if (!printer || !printer->report())
        return nullptr;
    return qobject_cast<TCustomKorvelRep *>(printer->report()->messageWindow());
}

// Example: a 100x150 area gives a 97x147 white sheet at its corner, one column and row of
// background, then 2-pixel shadow bars that start 2 pixels in from the top and left.
void paintPreviewPage(QPainter &painter, const QRect &area, const PageMetafile *page)
{
    // The frame sits 3 pixels in from the right and bottom; the shadow fills
    // the two pixels beyond it.
    const QRect sheet(area.left(), area.top(), qMax(1, area.width() - 3), qMax(1, area.height() - 3));
    painter.fillRect(sheet, Qt::white);
    // Without a page only the white sheet and frame are drawn; save/restore keeps the clip and
    // render hints away from the frame.
    if (page) {
        painter.save();
        painter.setClipRect(sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        page->replay(painter, QRectF(sheet));
        painter.restore();
    }
    // Pen width 0 draws a one-pixel line; the -1 adjustment keeps the outline inside the sheet,
    // because drawRect covers one extra pixel at the right and bottom.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    painter.fillRect(QRect(area.right() - 1, area.top() + 2, 2, area.height() - 2), Qt::black);
    painter.fillRect(QRect(area.left() + 2, area.bottom() - 1, area.width() - 2, 2), Qt::black);
}

// --- TKRPreviewImage ---------------------------------------------------------------------

TKRPreviewImage::TKRPreviewImage(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers the whole widget from the pixmap, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TKRPreviewImage::~TKRPreviewImage() = default;

// The drawing follows the widget size, which Layout sets; m_zoom is only stored here.
void TKRPreviewImage::setZoom(int zoom)
{
    m_zoom = zoom;
    m_cache = QPixmap();
    update();
}

// The old page and highlights are dropped first, so a failed read leaves an empty image, not the
// previous page. Highlights must be set again after each load, as loadIntoImage does.
bool TKRPreviewImage::loadPage(int n)
{
    m_page.reset();
    m_highlights.clear();
    m_cache = QPixmap();
    m_pageNumber = n;
    if (m_printer)
        m_page = m_printer->PageByNumber(n);
    update();
    return m_page != nullptr;
}

void TKRPreviewImage::setHighlights(const QList<QRectF> &areas)
{
    m_highlights = areas;
    m_cache = QPixmap();
    update();
}

// Stretches per axis like paintPreviewPage. Example: a page 816 wide on a 411-pixel widget has a
// 408-pixel sheet, so sx is 0.5 and an area at x 100, width 40 maps to 50..70, grown by 2 pixels
// on each side.
QRect TKRPreviewImage::highlightOnScreen(const QRectF &area) const
{
    if (!m_page || m_page->size().isEmpty())
        return QRect();
    // The sheet is the image less the frame's shadow, as paintPreviewPage draws it.
    const QSizeF sheet(qMax(1, width() - 3), qMax(1, height() - 3));
    const qreal sx = sheet.width() / m_page->size().width();
    const qreal sy = sheet.height() / m_page->size().height();
    const QRectF scaled(area.left() * sx, area.top() * sy, area.width() * sx, area.height() * sy);
    return scaled.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void TKRPreviewImage::clearPage()
{
    m_highlights.clear();
    m_page.reset();
    m_cache = QPixmap();
    m_pageNumber = 0;
    update();
}

void TKRPreviewImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor back = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : Qt::lightGray;
    // Every setter resets the cache to a null pixmap, whose size never matches, so the next paint
    // rebuilds it.
    if (m_cache.size() != size()) {
        m_cache = QPixmap(size());
        m_cache.fill(back);
        QPainter cache(&m_cache);
        paintPreviewPage(cache, rect(), m_page.get());
        cache.setPen(QPen(Qt::red, 2));
        cache.setBrush(Qt::NoBrush);
        for (const QRectF &area : std::as_const(m_highlights))
            cache.drawRect(highlightOnScreen(area));
        // A page that exists but cannot be read says so instead of showing blank.
        if (!m_page && m_printer && m_pageNumber >= 1 && m_pageNumber <= m_printer->PageCount()) {
            cache.setPen(Qt::black);
            cache.drawText(rect(), Qt::AlignCenter, QStringLiteral("Pagina %1 is beschadigd").arg(m_pageNumber));
        }
    }
    painter.drawPixmap(0, 0, m_cache);
}

// --- TKRPreview --------------------------------------------------------------------------

TKRPreview::TKRPreview(QWidget *parent) : QScrollArea(parent), m_image(new TKRPreviewImage)
{
    setFrameShape(QFrame::NoFrame);
    // The image keeps the size Layout gives it: scroll bars appear when it is larger than the
    // viewport, and it is centred when smaller.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setWidget(m_image);
    resize(250, 250);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

TKRPreview::~TKRPreview()
{
    // Only a producer that still points to this view is detached; QPointer is null when the
    // producer was deleted first.
    if (m_printer && m_printer->viewer() == this) {
        m_printer->setViewer(nullptr);
        m_printer->setPreviewShowing(false);
    }
}

void TKRPreview::SetPrinter(TKRPrinter *printer)
{
    // The old producer loses its viewer only if that viewer is still this view, but its preview
    // flag is cleared either way.
    if (m_printer && m_printer != printer) {
        if (m_printer->viewer() == this)
            m_printer->setViewer(nullptr);
        m_printer->setPreviewShowing(false);
    }
    m_printer = printer;
    // The image needs the producer before anything is loaded, because loadPage reads from it.
    m_image->setPrinter(printer);
    m_image->clearPage();
    if (printer) {
        printer->setViewer(this);
        printer->setPreviewShowing(true);
    }
    m_pageNumber = 1;
    loadIntoImage(1);
    Layout();
}

void TKRPreview::loadIntoImage(int page)
{
    // The page number is kept even when the read fails, so a later PageAvailable can retry the
    // same page.
    m_pageNumber = page;
    if (!m_printer) {
        m_image->clearPage();
        return;
    }
    m_image->loadPage(page);
    const PageMetafile *shown = m_image->page();
    m_image->setHighlights(shown && !m_searchText.isEmpty() ? textHits(*shown, m_searchText, m_searchMatchCase)
                                                            : QList<QRectF>());
}

void TKRPreview::SetSearchText(const QString &text, bool matchCase)
{
    m_searchText = text;
    m_searchMatchCase = matchCase;
    const PageMetafile *shown = m_image->page();
    m_image->setHighlights(shown && !text.isEmpty() ? textHits(*shown, text, matchCase) : QList<QRectF>());
}

void TKRPreview::SetPageNumber(int page)
{
    // The same page with no loaded image is retried; out-of-range pages are ignored, and a change
    // scrolls back to the top-left corner.
    if (page == m_pageNumber && m_image->hasPage())
        return;
    if (page <= 0 || !m_printer || page > m_printer->PageCount())
        return;
    loadIntoImage(page);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TKRPreview::SetZoom(int zoom)
{
    if (zoom < 2 || zoom > 2000)
        return;
    m_zoom = zoom;
    // An explicit zoom leaves fit and width mode, so later resizes keep it.
    m_zoomState = krZoomOther;
    Layout();
}

QSizeF TKRPreview::pagePixels() const
{
    if (m_printer)
        return QSizeF(m_printer->DeviceWidth(m_printer->PaperWidth()),
                      m_printer->DeviceHeight(m_printer->PaperLength()));
    // Without a producer there are no factors either; the screen's are
    // what a producer would use.
    const double f = TextMeasure::Dpi / 254.0;
    // With f = 96/254, 2159 tenths of a millimetre give 816 pixels and 2794 give 1056.
    return QSizeF(roundEven(LetterWidthMM * 10 * f), roundEven(LetterLengthMM * 10 * f));
}

void TKRPreview::ZoomToFit()
{
    const QSizeF page = pagePixels();
    if (page.width() > 0 && page.height() > 0) {
        const QSize client = maximumViewportSize();
        // Example: an 800x600 viewport and an 816x1056 page give 93 by width and 54 by height, so
        // the zoom is 54. A page of zero size keeps the old zoom.
        const int byWidth = roundEven(client.width() / page.width() * 95);
        const int byHeight = roundEven(client.height() / page.height() * 95);
        m_zoom = qBound(2, qMin(byWidth, byHeight), 2000);
    }
    Layout();
    m_zoomState = krZoomToFit;
}

void TKRPreview::ZoomToWidth()
{
    const QSizeF page = pagePixels();
    if (page.width() > 0) {
        // The 10 % left over makes room for the vertical scroll bar.
        const int width = maximumViewportSize().width();
        // Example: 800 pixels across an 816-pixel page gives 88 with a producer and 93 without
        // one.
        m_zoom = qBound(2, roundEven(width / page.width() * (m_printer ? 90 : 95)), 2000);
    }
    Layout();
    m_zoomState = krZoomToWidth;
}

void TKRPreview::Layout()
{
    const QSizeF page = pagePixels();
    // Example: 816 pixels at 50 % gives 412, the 4 extra pixels holding the frame and shadow. The
    // scroll position is reset on every layout, including each window resize.
    const int w = roundEven(page.width() * m_zoom / 100.0) + 4;
    const int h = roundEven(page.height() * m_zoom / 100.0) + 4;
    m_image->setZoom(m_zoom);
    m_image->resize(w, h);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TKRPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoomState == krZoomToFit)
        ZoomToFit();
    else if (m_zoomState == krZoomToWidth)
        ZoomToWidth();
    else
        Layout();
}

void TKRPreview::PageAvailable(int pages)
{
    // Notices can arrive in bursts or after the view was attached late; any
    // count that covers the page being shown brings it in.
    if (pages >= m_pageNumber && !m_image->hasPage() && m_printer) {
        if (TCustomKorvelRep *report = reportOfPrinter(m_printer))
            if (report->PrevInitialZoom() == krZoomToWidth)
                ZoomToWidth();
        loadIntoImage(m_pageNumber);
    }
    if (OnPageAvailable)
        OnPageAvailable(this, pages);
}

bool TKRPreview::event(QEvent *event)
{
    if (event->type() == KRMessage::PageAvailable) {
        // wParam carries the page count, or the progress value for Progress; returning true keeps
        // these events from the base scroll area.
        PageAvailable(int(static_cast<TKRMessageEvent *>(event)->wParam));
        return true;
    }
    if (event->type() == KRMessage::Progress) {
        if (OnProgressUpdate)
            OnProgressUpdate(this, int(static_cast<TKRMessageEvent *>(event)->wParam));
        return true;
    }
    return QScrollArea::event(event);
}

} // namespace korvel
