/*
 * Tests the page view control on its own, fed either by producers from finishedPages or by a
 * producer that is still making pages. The zoom rules are pinned down: values outside 2 to 2000
 * are dropped, fit takes the smaller of the width and height factors at 95 percent, and to-width
 * uses 90 percent. Without a producer, Letter size is assumed. Further tests cover page number
 * bounds, scrolling back on a page change and centring of small pages. Others cover the hand-over
 * of producer notices between views, pages appearing only once their posted notice is handled, and
 * the painted frame and shadow.
 */
#include "preview_support.h"

#include "output/messages.h"
#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "preview/preview.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <cmath>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Fit zoom: each control side divided by the page side, times 95, rounded to nearest, and the
// smaller result taken. For 400x800 on 794x1123, 47.86 rounds to 48 and 67.68 rounds to 68, so the
// result is 48.
int expectedFit(QSize control, double pageW, double pageH)
{
    return std::min(int(std::nearbyint(control.width() / pageW * 95)), int(std::nearbyint(control.height() / pageH * 95)));
}

} // namespace

TEST(PreviewControl, ZoomOutsideTwoToTwoThousandIsIgnored)
{
    TKRPreview view;
    view.SetZoom(50);
    // Zoom is first set to 50; the four out-of-range values after it leave it there. The bounds 2
    // and 2000 themselves are accepted, and a zoom set this way gives the "other" state.
    for (int bad : {1, 0, -5, 2001})
        view.SetZoom(bad);
    EXPECT_EQ(view.Zoom(), 50);
    view.SetZoom(2);
    EXPECT_EQ(view.Zoom(), 2);
    view.SetZoom(2000);
    EXPECT_EQ(view.Zoom(), 2000);
    EXPECT_EQ(view.ZoomState(), krZoomOther);
}

TEST(PreviewControl, ZoomToFitAndWidthForPortraitAndLandscapePages)
{
    struct Case { bool landscape; QSize control; };
    const Case cases[] = {
        {false, {400, 800}},  // tall window: the width limits
        {false, {900, 300}},  // wide window: the height limits
        {true, {400, 800}},
        {true, {1000, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(c.landscape).arg(c.control.width()).arg(c.control.height()).toStdString());
        auto printer = finishedPages(2, c.landscape);
        TKRPreview view;
        view.resize(c.control);
        view.SetPrinter(printer.get());
        const double w = c.landscape ? 1123 : 794, h = c.landscape ? 794 : 1123; // A4 at 96 dpi
        // 794 and 1123 are 210 and 297 mm at 96 dpi (793.7 and 1122.5), rounded.
        ASSERT_EQ(view.pagePixels(), QSizeF(w, h));
        view.ZoomToFit();
        EXPECT_EQ(view.ZoomState(), krZoomToFit);
        EXPECT_EQ(view.Zoom(), expectedFit(c.control, w, h));
        // The image is the scaled page plus 4 pixels each way, room for the frame and the shadow
        // checked in the painting test.
        EXPECT_EQ(view.Image()->size(), QSize(int(std::nearbyint(w * view.Zoom() / 100)) + 4,
                                              int(std::nearbyint(h * view.Zoom() / 100)) + 4));
        view.ZoomToWidth();
        EXPECT_EQ(view.ZoomState(), krZoomToWidth);
        // To-width uses 90 instead of 95. For a 400-wide control and a portrait page, 400 / 794 *
        // 90 = 45.3, giving 45.
        EXPECT_EQ(view.Zoom(), int(std::nearbyint(c.control.width() / w * 90)));
    }
}

TEST(PreviewControl, TallWindowFitChoosesTheWidthFactor)
{
    auto printer = finishedPages(1);
    TKRPreview view;
    view.resize(400, 800);
    view.SetPrinter(printer.get());
    view.ZoomToFit();
    EXPECT_EQ(view.Zoom(), 48); // 400 / 794 * 95; the height would allow 68
}

TEST(PreviewControl, WithoutProducerLetterIsAssumed)
{
    TKRPreview view;
    view.resize(500, 500);
    view.ZoomToWidth();
    // Letter is 816 pixels wide at 96 dpi; without a producer the factor is 95.
    EXPECT_EQ(view.Zoom(), int(std::nearbyint(500 / 816.0 * 95)));
    view.ZoomToFit();
    EXPECT_EQ(view.Zoom(), int(std::nearbyint(500 / 1056.0 * 95)));
}

TEST(PreviewControl, FitFollowsResizeButOtherZoomStays)
{
    auto printer = finishedPages(1);
    TKRPreview view;
    view.resize(400, 800);
    view.SetPrinter(printer.get());
    view.show();
    // After ZoomToFit, resizing to 800x1600 refits: 800 / 794 * 95 = 95.7 becomes 96, while the
    // height would allow 135. A zoom of 30 set by hand then survives a later resize.
    view.ZoomToFit();
    view.resize(800, 1600);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Zoom(), 96);
    view.SetZoom(30);
    view.resize(400, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Zoom(), 30);
}

TEST(PreviewControl, SmallImageIsCentred)
{
    auto printer = finishedPages(1);
    TKRPreview view;
    view.resize(600, 600);
    view.SetPrinter(printer.get());
    view.show();
    // At 20 percent the image is about 163 by 229 pixels including its border, smaller than the
    // 600x600 view, so it is centred to within 2 pixels.
    view.SetZoom(20);
    QCoreApplication::processEvents();
    const QRect image = view.Image()->geometry();
    EXPECT_NEAR(image.center().x(), 300, 2);
    EXPECT_NEAR(image.center().y(), 300, 2);
}

TEST(PreviewControl, PageNumberOutsideTheRangeIsIgnored)
{
    auto printer = finishedPages(3);
    TKRPreview view;
    view.SetPrinter(printer.get());
    EXPECT_EQ(view.PageNumber(), 1);
    ASSERT_TRUE(view.Image()->hasPage());
    view.SetPageNumber(3);
    EXPECT_EQ(view.PageNumber(), 3);
    EXPECT_EQ(view.Image()->pageNumber(), 3);
    // With 3 pages, 0, -1 and 4 are all ignored. A view without a producer stays on page 1
    // whatever is asked.
    for (int bad : {0, -1, 4})
        view.SetPageNumber(bad);
    EXPECT_EQ(view.PageNumber(), 3);
    ASSERT_TRUE(view.Image()->hasPage());
    // The first text record of the shown page is its heading, which proves that page 3's content
    // is displayed.
    EXPECT_TRUE(view.Image()->page()->textRecords().first().text == QStringLiteral("Pagina 3"));

    TKRPreview empty;
    empty.SetPageNumber(2);
    EXPECT_EQ(empty.PageNumber(), 1);
}

TEST(PreviewControl, NewPageScrollsToTopLeft)
{
    auto printer = finishedPages(2);
    TKRPreview view;
    view.resize(300, 300);
    view.SetPrinter(printer.get());
    view.show();
    // At 200 percent the page is far larger than 300x300, so both scroll bars have range;
    // switching page puts both back to 0.
    view.SetZoom(200);
    QCoreApplication::processEvents();
    view.verticalScrollBar()->setValue(500);
    view.horizontalScrollBar()->setValue(100);
    view.SetPageNumber(2);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST(PreviewControl, AttachingTakesOverTheProducersNoticesAndDetachingHandsThemBack)
{
    auto first = finishedPages(1);
    auto second = finishedPages(1);
    int closed = 0;
    first->PreviewClosed = [&] { ++closed; };
    TKRPreview view;
    // Attaching registers the view as the producer's viewer. Switching to another producer
    // detaches the first, raises its PreviewClosed once, and clears its viewer.
    view.SetPrinter(first.get());
    EXPECT_EQ(first->viewer(), &view);
    EXPECT_TRUE(first->previewShowing());
    view.SetPrinter(second.get());
    EXPECT_FALSE(first->previewShowing());
    EXPECT_EQ(first->viewer(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(second->viewer(), &view);
    // Detaching everything leaves the image without a page.
    view.SetPrinter(nullptr);
    EXPECT_FALSE(second->previewShowing());
    EXPECT_FALSE(view.Image()->hasPage());
}

TEST(PreviewControl, PageAppearsWhenItsNoticeArrives)
{
    TKRPrinter printer;
    printer.BeginDocument();
    printer.NewPage();
    drawPreviewPage(printer, 1);
    TKRPreview view;
    QList<int> notices;
    QList<int> progress;
    view.OnPageAvailable = [&](QObject *, int pages) { notices << pages; };
    view.OnProgressUpdate = [&](QObject *, int p) { progress << p; };
    view.SetPrinter(&printer);
    // The producer is still generating here, so page 1 is open and nothing is shown yet.
    EXPECT_FALSE(view.Image()->hasPage()); // page 1 is still open
    printer.SetProgress(40);
    printer.NewPage();                     // stores page 1 and posts the notice
    drawPreviewPage(printer, 2);
    EXPECT_FALSE(view.Image()->hasPage()); // posted, not yet handled
    settle();
    EXPECT_TRUE(view.Image()->hasPage());
    EXPECT_EQ(view.Image()->pageNumber(), 1);
    printer.EndDocument();
    settle();
    // The first notice comes when page 1 is stored and the second after EndDocument stores page 2.
    // The single progress value arrives as it was set.
    EXPECT_EQ(notices, (QList<int>{1, 2}));
    EXPECT_EQ(progress, (QList<int>{40}));
}

TEST(PreviewControl, ProducerFreedUnderTheViewLeavesItEmpty)
{
    auto printer = finishedPages(2);
    TKRPreview view;
    view.SetPrinter(printer.get());
    // Freeing the producer while it is attached makes the view drop it, so the later page change
    // is ignored and the view keeps page 1.
    printer.reset();
    view.SetPageNumber(2);
    EXPECT_EQ(view.PageNumber(), 1);
    EXPECT_EQ(view.Printer(), nullptr);
    view.ZoomToFit(); // falls back to Letter, no crash
}

TEST(PreviewControl, ImagePaintsPageWithFrameAndShadow)
{
    auto printer = finishedPages(1);
    TKRPreview view;
    view.resize(500, 500);
    view.SetPrinter(printer.get());
    view.SetZoom(50);
    const QImage shot = view.Image()->grab().toImage();
    const int w = shot.width(), h = shot.height();
    // The top edge in the middle is white page. Four pixels in from the right edge is the black
    // frame, and the last column and bottom row are shadow.
    EXPECT_EQ(QColor(shot.pixel(w / 2, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(w - 4, h / 2)), QColor(Qt::black)); // frame
    EXPECT_EQ(QColor(shot.pixel(w - 1, h / 2)), QColor(Qt::black)); // shadow
    EXPECT_EQ(QColor(shot.pixel(w / 2, h - 1)), QColor(Qt::black));
    // Something of the page itself is drawn: the heading is dark.
    int dark = 0;
    // Scans the top-left third by sixth of the image, where the heading is drawn at 200 by 250
    // paper units.
    for (int y = 0; y < h / 6; ++y)
        for (int x = 0; x < w / 3; ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}
