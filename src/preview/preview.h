#pragma once

#include "output/printer.h"
#include "report/reportenums.h"

#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>

namespace korvel {

class PageMetafile;
class TKRPrinter;
class TCustomKorvelRep;

// The report a page producer belongs to, or nullptr for pages without one.
TCustomKorvelRep *reportOfPrinter(const TKRPrinter *printer);

// Draws a stored page the way the preview and its thumbnails show it: the
// page stretched over the sheet, a thin black frame and a shadow at the right
// and bottom.
void paintPreviewPage(QPainter &painter, const QRect &area, const PageMetafile *page);

// The page itself inside the page view; it owns the metafile of the page it
// shows and replaces it on every page change.
class TKRPreviewImage : public QWidget
{
    Q_OBJECT
public:
    explicit TKRPreviewImage(QWidget *parent = nullptr);
    ~TKRPreviewImage() override;

    void setPrinter(TKRPrinter *printer) { m_printer = printer; }
    int pageNumber() const { return m_pageNumber; }
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    // Reads page n from the producer; false (and no page) when it cannot be read.
    bool loadPage(int n);
    void clearPage();
    const PageMetafile *page() const { return m_page.get(); }
    bool hasPage() const { return m_page != nullptr; }
    // Found text to outline, in the page's metafile pixels.
    void setHighlights(const QList<QRectF> &areas);
    QList<QRectF> highlights() const { return m_highlights; }
    // A highlight as it stands on this widget at the current size.
    QRect highlightOnScreen(const QRectF &area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TKRPrinter> m_printer;
    int m_pageNumber = 0;
    int m_zoom = 100;
    std::unique_ptr<PageMetafile> m_page;
    QList<QRectF> m_highlights;
    QPixmap m_cache; // the page at the current size; replaying a busy page on every expose is slow
};

// A scrollable view of one page of a page producer at a zoom factor.
class TKRPreview : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int PageNumber READ PageNumber WRITE SetPageNumber)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(bool Outline READ Outline WRITE SetOutline)

public:
    using TKRPageAvailableEvent = std::function<void(QObject *sender, int pageNumber)>;
    using TKRProgressUpdateEvent = std::function<void(QObject *sender, int progress)>;
    using TKRHyperlinkEvent = std::function<void(QObject *sender, const QString &target)>;

    explicit TKRPreview(QWidget *parent = nullptr);
    ~TKRPreview() override;

    // Attaches a producer (nullptr detaches) and shows its first page.
    void SetPrinter(TKRPrinter *printer);
    TKRPrinter *Printer() const { return m_printer; }
    TKRPreviewImage *Image() const { return m_image; }

    int PageNumber() const { return m_pageNumber; }
    void SetPageNumber(int page);
    int Zoom() const { return m_zoom; }
    // Values outside 2..2000 are ignored.
    void SetZoom(int zoom);
    TKRZoomState ZoomState() const { return m_zoomState; }
    void ZoomToFit();
    void ZoomToWidth();
    // Outlines the text on every page shown from now on; empty text ends it.
    void SetSearchText(const QString &text, bool matchCase);
    bool Outline() const { return m_outline; }
    void SetOutline(bool on) { m_outline = on; }

    // The page size in screen pixels at 100 %.
    QSizeF pagePixels() const;
    // Lays the image out for the current zoom.
    void Layout();
    // What a page-available notice for the given page count does.
    void PageAvailable(int pages);

    TKRPageAvailableEvent OnPageAvailable;
    TKRProgressUpdateEvent OnProgressUpdate;
    TKRHyperlinkEvent OnHyperlink;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadIntoImage(int page);

    QPointer<TKRPrinter> m_printer;
    TKRPreviewImage *m_image;
    int m_pageNumber = 1;
    int m_zoom = 100;
    TKRZoomState m_zoomState = krZoomOther;
    bool m_outline = false;
    QString m_searchText;
    bool m_searchMatchCase = false;
};

} // namespace korvel
