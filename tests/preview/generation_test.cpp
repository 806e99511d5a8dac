/*
 * Drives the standard preview window through whole report runs and checks what it shows during and
 * after generation. runPreview installs the standard preview and starts the run; on the first
 * AfterPreview it posts a zero-delay task that finds the visible window, hands it to the test's
 * callback and closes it. A one-minute guard timer closes any window still open, so a stuck run
 * ends instead of hanging. Tests also hook OnStartPage or a band's BeforePrint to sample the
 * window while pages are still being made. They pump events first so that posted page notices have
 * reached the window.
 */
#include "preview_support.h"

#include "output/printer.h"
#include "preview/preview.h"
#include "preview/standardinterface.h"
#include "preview/standardpreview.h"
#include "report/band.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Finds the first visible top-level standard preview, or returns null when none is showing.
// Because hidden windows are skipped, a null result is how the tests check that the window has
// closed.
TKRStandardPreview *openPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TKRStandardPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// What the window showed when a page began.
struct Seen
{
    int page = 0;
    int rows = 0;
    bool nextEnabled = false;
    bool printEnabled = false;
    bool cancelEnabled = false;
    // True once the view's image holds a page, meaning at least one finished page had reached the
    // view.
    bool imageHasPage = false;
};

// Runs the preview as the program does and closes the window once the run
// has ended; then() looks at it first.
void runPreview(DemoReport &demo, const std::function<void(TKRStandardPreview &)> &then = {})
{
    InstallStandardPreview();
    // Closing the window reports the end of the preview once more; only the
    // first report looks at the window.
    auto done = std::make_shared<bool>(false);
    // The flag is held by a shared pointer so that every copy of this lambda sees the same value.
    // The window is examined from a posted task rather than inside AfterPreview, so then() runs
    // from the event loop after the handler has returned.
    demo.report->AfterPreview = [then, done](QObject *) {
        if (*done)
            return;
        *done = true;
        QTimer::singleShot(0, [then] {
            if (TKRStandardPreview *window = openPreview()) {
                if (then)
                    then(*window);
                window->close();
            }
        });
    };
    // Never wait for ever when something goes wrong.
    QTimer guard;
    // The timer is a local, so it dies when RunPreview returns and can only fire during this run,
    // 60 seconds after it starts.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (TKRStandardPreview *window = openPreview())
            window->close();
    });
    guard.start(60000);
    EXPECT_TRUE(demo.report->RunPreview());
}

} // namespace

TEST(PreviewGeneration, PagesAppearWhileTheReportIsGenerating)
{
    DemoReport demo(400);
    QList<Seen> seen;
    // Sampled at each page start. processEvents comes first so that notices posted for stored
    // pages update the window before its state is read.
    demo.report->OnStartPage = [&](TCustomKorvelRep *report) {
        QApplication::processEvents();
        if (TKRStandardPreview *w = openPreview())
            seen.append({report->PageNumber(), w->Thumbnails()->rowCount(),
                         w->Button(QStringLiteral("NextPage"))->isEnabled(),
                         w->Button(QStringLiteral("Print"))->isEnabled(),
                         w->Button(QStringLiteral("Cancel"))->isEnabled(), w->Preview()->Image()->hasPage()});
    };
    int finalRows = -1;
    bool finalNext = false, finalCancel = true;
    runPreview(demo, [&](TKRStandardPreview &w) {
        finalRows = w.Thumbnails()->rowCount();
        finalNext = w.Button(QStringLiteral("NextPage"))->isEnabled();
        finalCancel = w.Button(QStringLiteral("Cancel"))->isEnabled();
    });
    ASSERT_GE(seen.size(), 4);
    // Index 3 is the fourth page start. Page 3 was stored when page 4 opened and its notice may
    // not be handled yet, so any count from 1 to 3 thumbnails is accepted.
    const Seen &later = seen.at(3); // page 4 begins: pages 1 and 2 were announced
    EXPECT_EQ(later.page, 4);
    EXPECT_GE(later.rows, 1);
    EXPECT_LT(later.rows, 4);
    EXPECT_TRUE(later.imageHasPage);
    EXPECT_TRUE(later.cancelEnabled);
    // While the report is still generating, paging forward and printing stay disabled and only
    // Cancel is active.
    EXPECT_FALSE(later.nextEnabled);
    EXPECT_FALSE(later.printEnabled);
    // One thumbnail per page start, so the final row count equals the number of pages generated.
    // After the end, Next is enabled and Cancel is not.
    EXPECT_EQ(finalRows, seen.size());
    EXPECT_TRUE(finalNext);
    EXPECT_FALSE(finalCancel);
    // The window told the report it closed, and the report let go of its pages.
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_EQ(demo.report->Printer(), nullptr);
}

TEST(PreviewGeneration, CancelStopsGenerationAtTheNextRecord)
{
    DemoReport demo(400);
    int detailsAfterCancel = -1;
    int details = 0;
    bool cancelled = false;
    // Cancel is clicked only once, when page 3 begins. From then on each detail BeforePrint also
    // counts into detailsAfterCancel, which starts at 0.
    demo.report->OnStartPage = [&](TCustomKorvelRep *report) {
        QApplication::processEvents();
        if (report->PageNumber() == 3 && !cancelled)
            if (TKRStandardPreview *w = openPreview()) {
                QToolButton *cancel = w->Button(QStringLiteral("Cancel"));
                EXPECT_TRUE(cancel->isEnabled());
                cancel->click();
                cancelled = true;
                detailsAfterCancel = 0;
            }
    };
    demo.report->FindBand(rbDetail)->BeforePrint = [&](TKRCustomBand *, bool &) {
        ++details;
        if (detailsAfterCancel >= 0)
            ++detailsAfterCancel;
    };
    int pages = 0;
    runPreview(demo, [&](TKRStandardPreview &w) { pages = w.Printer()->PageCount(); });
    ASSERT_TRUE(cancelled);
    // Generation stops on page 3, so the window ends up holding exactly three pages.
    EXPECT_EQ(pages, 3);
    // The record that was printing when the button was pressed completes;
    // no record after it is printed.
    EXPECT_LE(detailsAfterCancel, 1);
    // Fewer than the 400 queried records were printed, which shows the run really stopped early.
    EXPECT_LT(details, 400);
}

// Runs RunPreview directly, without runPreview's once-only flag, so the counter sees every
// AfterPreview raised, including any raised by the close.
TEST(PreviewGeneration, AfterPreviewIsRaisedOnceAndTheBarShowsProgress)
{
    DemoReport demo(400);
    InstallStandardPreview();
    int afterPreview = 0;
    demo.report->AfterPreview = [&](QObject *) {
        ++afterPreview;
        QTimer::singleShot(0, [] {
            if (TKRStandardPreview *window = openPreview())
                window->close();
        });
    };
    bool barShown = false;
    demo.report->OnStartPage = [&](TCustomKorvelRep *report) {
        QApplication::processEvents();
        if (TKRStandardPreview *w = openPreview())
            if (auto *bar = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar")); bar && report->PageNumber() >= 3)
                barShown = barShown || (bar->isVisible() && bar->value() > 0 && bar->value() < 100);
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (TKRStandardPreview *window = openPreview())
            window->close();
    });
    guard.start(60000);
    ASSERT_TRUE(demo.report->RunPreview());
    // Lets the posted close run before the test checks that no window is left.
    QApplication::processEvents();
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_EQ(afterPreview, 1);
    EXPECT_TRUE(barShown);
}

TEST(PreviewGeneration, PagesInPreviewLimitsThePagesShown)
{
    DemoReport demo(400);
    // Caps the preview at 3 pages although the 400 records would fill more.
    demo.report->SetPagesInPreview(3);
    int pages = 0;
    runPreview(demo, [&](TKRStandardPreview &w) { pages = w.Printer()->PageCount(); });
    EXPECT_EQ(pages, 3);
}

TEST(PreviewGeneration, ReportSettingsShapeTheWindow)
{
    DemoReport demo(30);
    demo.report->SetPrevShowSearch(false);
    demo.report->SetPrevInitialZoom(krZoomToWidth);
    demo.report->SetPreviewWidth(700);
    demo.report->SetPreviewHeight(600);
    QList<int> events;
    demo.report->OnStandPrevEvent = [&](QObject *, int type, const QString &, bool &handled) {
        events.append(type);
        // Marking only spPrint as handled skips the window's own print path, while spOpen still
        // passes through and is recorded.
        handled = type == spPrint; // the report prints by itself
    };
    QString caption;
    int tabs = -1;
    bool findHidden = false;
    TKRZoomState zoom = krZoomOther;
    runPreview(demo, [&](TKRStandardPreview &w) {
        caption = w.windowTitle();
        tabs = w.SidePanel()->count();
        findHidden = w.Button(QStringLiteral("Find"))->isHidden();
        zoom = w.Preview()->ZoomState();
        w.PrintClick();
    });
    // The caption is a fixed prefix followed by the report title set in DemoReport.
    EXPECT_EQ(caption, QStringLiteral("Bekijk rapport : Rittenoverzicht"));
    // With search turned off, the side panel keeps one tab and the Find button is hidden.
    EXPECT_EQ(tabs, 1);
    EXPECT_TRUE(findHidden);
    EXPECT_EQ(zoom, krZoomToWidth);
    EXPECT_EQ(events, (QList<int>{spOpen, spPrint}));
}

TEST(PreviewGeneration, ScreenshotsOfPagesAndSearchResults)
{
    DemoReport demo(300);
    demo.report->SetPreviewWidth(1100);
    demo.report->SetPreviewHeight(800);
    QImage pages, search;
    runPreview(demo, [&](TKRStandardPreview &w) {
        // Moves to page 2 and pumps events so the grab shows the new page rather than the first
        // one.
        w.NextPageClick();
        QApplication::processEvents();
        pages = w.grab().toImage();
        w.FindText(QStringLiteral("zwolle"), false);
        QApplication::processEvents();
        search = w.grab().toImage();
    });
    // Only checks that both images exist and can be written; their content is not compared.
    ASSERT_FALSE(pages.isNull());
    ASSERT_FALSE(search.isNull());
    EXPECT_TRUE(pages.save(QStringLiteral("/tmp/korvel-preview-pages.png")));
    EXPECT_TRUE(search.save(QStringLiteral("/tmp/korvel-preview-search.png")));
}
