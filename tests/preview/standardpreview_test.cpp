/*
 * Tests the standard preview window: its Dutch texts, key and wheel navigation, zoom steps, the
 * go-to-page prompt, search outlines, thumbnails, the clipboard, and closing or cancelling while
 * pages are still being produced. The Window helper shows finished pages without a report, at a
 * fixed 900 × 700, so that scroll bar and zoom values stay the same between runs. It holds the
 * window in a QPointer, so the helper does not delete a window that closing has already removed.
 * Several tests build the window directly on a TKRPrinter that is still inside BeginDocument, to
 * see the window while pages arrive.
 */
#include "preview_support.h"

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "preview/preview.h"
#include "preview/standardpreview.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QInputDialog>
#include <QListWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// A standard preview on finished pages without a report.
struct Window
{
    explicit Window(int pages, bool landscape = false) : printer(finishedPages(pages, landscape))
    {
        window = new TKRStandardPreview(printer.get());
        window->setWindowState(Qt::WindowNoState);
        window->resize(900, 700);
        window->show();
        settle();
    }
    ~Window()
    {
        // The QPointer is null once the window has deleted itself, as on Escape.
        if (window)
            delete window.data();
    }
    int page() const { return window->Preview()->PageNumber(); }
    // Keys go to the preview widget itself, which handles page and scroll keys.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(window->Preview(), Qt::Key(k), m); }

    std::unique_ptr<TKRPrinter> printer;
    QPointer<TKRStandardPreview> window;
};

} // namespace

TEST(StandardPreview, DutchTextsAndInitialState)
{
    Window w(3);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Bekijk rapport : "));
    EXPECT_EQ(w.window->SidePanel()->tabText(0), QStringLiteral("Voorbeelden"));
    EXPECT_EQ(w.window->SidePanel()->tabText(1), QStringLiteral("Zoek resultaten"));
    const std::pair<const char *, const char *> hints[] = {
        {"ZoomFit", "Zoom"}, {"ZoomWidth", "Uitzoomen"}, {"Zoom100", "100% breedte"},
        {"FirstPage", "Eerste pagina"}, {"PriorPage", "Vorige pagina"}, {"NextPage", "Volgende pagina"},
        {"LastPage", "Laatste pagina"}, {"GotoPage", "Selecteer pagina"}, {"Find", "Zoek naar tekst"},
        {"PrinterSetup", "Printer instellingen"}, {"Print", "Printen"}, {"Save", "Rapport bewaren"},
        {"Load", "Rapport laden"}, {"Close", "Sluit voorbeeld"}, {"Cancel", "Rapport afbreken"},
        {"Copy", "Kopieer naar klembord"}};
    for (const auto &[name, hint] : hints) {
        QToolButton *b = w.window->Button(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint));
    }
    EXPECT_EQ(w.window->Button(QStringLiteral("Close"))->text(), QStringLiteral("&Sluit"));
    // Finished pages without a report: everything usable, nothing to cancel,
    // zoom 100 with its button down, one thumbnail row per page.
    EXPECT_FALSE(w.window->Button(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_TRUE(w.window->Button(QStringLiteral("Print"))->isEnabled());
    EXPECT_TRUE(w.window->Button(QStringLiteral("NextPage"))->isEnabled());
    EXPECT_EQ(w.window->Preview()->Zoom(), 100);
    EXPECT_TRUE(w.window->Button(QStringLiteral("Zoom100"))->isChecked());
    EXPECT_EQ(w.window->Thumbnails()->rowCount(), 3);
    EXPECT_EQ(w.window->StatusText(1), QStringLiteral("Pagina 1 van 3"));
}

TEST(StandardPreview, NavigationKeysStopAtFirstAndLastPage)
{
    Window w(4);
    struct Step { int key; Qt::KeyboardModifiers mods; int expected; };
    // Steps run in order, each from the page the last one left. Ctrl+PageDown jumps to the last
    // page and Ctrl+PageUp to the first.
    const Step steps[] = {
        {Qt::Key_PageUp, Qt::NoModifier, 1},   // nothing before page 1
        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_End, Qt::NoModifier, 4},
        {Qt::Key_PageDown, Qt::NoModifier, 4}, // nothing after the last page
        {Qt::Key_PageUp, Qt::NoModifier, 3},
        {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 4},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const Step &s : steps) {
        w.key(s.key, s.mods);
        EXPECT_EQ(w.page(), s.expected) << "key " << s.key;
    }
    EXPECT_EQ(w.window->StatusText(1), QStringLiteral("Pagina 1 van 4"));
    // The thumbnail selection follows keyboard moves, back to row 0 for page 1.
    EXPECT_EQ(w.window->Thumbnails()->currentRow(), 0);
}

TEST(StandardPreview, UpAndDownScrollThenTurnThePage)
{
    Window w(2);
    QScrollBar *bar = w.window->Preview()->verticalScrollBar();
    // The maximum must exceed one 43-pixel step, so the first Down scrolls rather than turns the
    // page.
    ASSERT_GT(bar->maximum(), 43);
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.page(), 1);
    EXPECT_EQ(bar->value(), 0);
    w.key(Qt::Key_Down);
    EXPECT_EQ(bar->value(), 43);
    bar->setValue(bar->maximum());
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.page(), 2);
    EXPECT_EQ(bar->value(), 0);
    w.key(Qt::Key_Up); // at the top of page 2: back to the bottom part of page 1
    EXPECT_EQ(w.page(), 1);
    // The window lands one step above the bottom of page 1; for example, a maximum of 1000 gives
    // 957.
    EXPECT_EQ(bar->value(), bar->maximum() - 43);
    bar->setValue(bar->maximum());
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.page(), 2);
    bar->setValue(bar->maximum());
    w.key(Qt::Key_Down); // bottom of the last page
    EXPECT_EQ(w.page(), 2);
}

TEST(StandardPreview, WheelTowardsTheUserScrollsDown)
{
    Window w(2);
    QScrollBar *bar = w.window->Preview()->verticalScrollBar();
    QWidget *viewport = w.window->Preview()->viewport();
    const QPoint at = viewport->rect().center();
    // An angle delta of −120, one notch towards the user, scrolls down by the same 43 pixels as
    // the Down key.
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(bar->value(), 43);
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_EQ(bar->value(), 0);
}

TEST(StandardPreview, ToolBarButtonsAndTabTitlesShowTheirWholeText)
{
    Window w(2);
    w.window->resize(1024, 700);
    settle();
    const char *names[] = {"ZoomFit", "ZoomWidth", "Zoom100", "FirstPage", "PriorPage", "NextPage",
                           "LastPage", "GotoPage", "Find", "Copy", "PrinterSetup", "Print", "Save", "Load",
                           "Cancel", "Close"};
    for (const char *name : names) {
        QToolButton *b = w.window->Button(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        SCOPED_TRACE(b->objectName().toStdString());
        // In a window of 1024 pixels no button is pushed out of the bar.
        EXPECT_TRUE(b->isVisible());
        EXPECT_GE(b->width(), b->sizeHint().width());
        // '&' only marks the shortcut letter and is not drawn, so "&Sluit" is measured as "Sluit".
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))));
    }
    QTabBar *tabs = w.window->SidePanel()->tabBar();
    ASSERT_EQ(tabs->count(), 2);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        // The right edge of each tab must stay inside the bar, so no tab is cut off.
        EXPECT_LE(tabs->tabRect(i).right(), tabs->width() - 1);
    }
}

TEST(StandardPreview, GoToPageRefusesWhatIsOutsideTheRange)
{
    Window w(5);
    PromptScope scope;
    struct Case { std::optional<QString> answer; int expected; bool refused; };
    // An answer of nullopt stands for a cancelled box, which leaves the page as it is. A refused
    // answer shows a second, warning prompt and also leaves the page alone. " 2 " is trimmed and
    // accepted.
    const Case cases[] = {
        {QStringLiteral("4"), 4, false},  {QStringLiteral(" 2 "), 2, false}, {QStringLiteral("6"), 2, true},
        {QStringLiteral("0"), 2, true},   {QStringLiteral("-1"), 2, true},   {QStringLiteral("drie"), 2, true},
        {QStringLiteral(""), 2, true},    {QStringLiteral("5"), 5, false},   {std::nullopt, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer->toStdString() : "cancelled");
        // Each round starts with no recorded prompts and queues exactly one answer.
        scope.prompt.shown.clear();
        scope.prompt.texts = {c.answer};
        w.window->GotoPageClick();
        EXPECT_EQ(w.page(), c.expected);
        ASSERT_EQ(scope.prompt.shown.size(), c.refused ? 2 : 1);
        EXPECT_EQ(scope.prompt.shown.at(0).title, QStringLiteral("Selecteer een pagina van 1 tot 5"));
        EXPECT_EQ(scope.prompt.shown.at(0).text, QStringLiteral("Geef paginanummer (1 tot 5)"));
        if (c.refused) {
            const QString typed = c.answer->trimmed();
            // For "6" the warning reads "\"6\" is geen pagina van dit rapport.\nGeef een
            // paginanummer van 1 tot 5."; an empty answer leaves out the first line.
            EXPECT_EQ(scope.prompt.shown.at(1).text,
                      (typed.isEmpty() ? QString() : QStringLiteral("\"%1\" is geen pagina van dit rapport.\n").arg(typed))
                          + QStringLiteral("Geef een paginanummer van 1 tot 5."));
            EXPECT_EQ(scope.prompt.shown.at(1).icon, UserPrompt::Icon::Warning);
        }
    }
}

TEST(StandardPreview, GoToPageBoxIsWideEnoughForItsTitle)
{
    Window w(4);
    // The real input box, closed as soon as it shows.
    int width = 0, needed = 0;
    QString title;
    // A zero timer fires once the input box's own event loop runs; it finds the visible
    // QInputDialog, measures it, and rejects it, which leaves page 1.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QInputDialog *>(top); box && box->isVisible()) {
                title = box->windowTitle();
                width = box->width();
                // The title's width is measured in the font Qt uses for subwindow title bars, and
                // the box must be at least 100 pixels wider.
                needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
                box->reject();
            }
    });
    w.window->GotoPageClick();
    EXPECT_EQ(title, QStringLiteral("Selecteer een pagina van 1 tot 4"));
    EXPECT_GE(width, needed + 100);
    EXPECT_EQ(w.page(), 1);
}

TEST(StandardPreview, CtrlWithWheelOrPlusAndMinusZoomsInSteps)
{
    Window w(2);
    TKRPreview *preview = w.window->Preview();
    QWidget *viewport = preview->viewport();
    const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    const auto ctrl = [&](int key) { w.key(key, Qt::ControlModifier); };
    struct Step { std::function<void()> action; const char *what; int zoom; };
    // The zoom steps are 10, 25, 50, 75, 100, 125, 150, 200, 300 and 400. Each row starts where
    // the last one ended. Three wheel deltas of 40 add up to one notch of 120, which is one step.
    // Twelve presses go past either end, and zoom stays at 400 or 10.
    const Step steps[] = {
        {[&] { ctrl(Qt::Key_Plus); }, "Ctrl +", 125},
        {[&] { ctrl(Qt::Key_Equal); }, "Ctrl =", 150},
        {[&] { ctrl(Qt::Key_Minus); }, "Ctrl -", 125},
        {[&] { wheel(-120, Qt::ControlModifier); }, "Ctrl wheel towards the user", 100},
        {[&] { wheel(-120, Qt::ControlModifier); }, "Ctrl wheel towards the user", 75},
        {[&] { wheel(120, Qt::ControlModifier); }, "Ctrl wheel away", 100},
        {[&] { for (int i = 0; i < 3; ++i) wheel(40, Qt::ControlModifier); }, "touch pad, one notch in parts", 125},
        {[&] { ctrl(Qt::Key_0); }, "Ctrl 0", 100},
        {[&] { for (int i = 0; i < 12; ++i) ctrl(Qt::Key_Plus); }, "up to the largest step", 400},
        {[&] { for (int i = 0; i < 12; ++i) ctrl(Qt::Key_Minus); }, "down to the smallest step", 10},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.action();
        EXPECT_EQ(preview->Zoom(), s.zoom);
        // Zoom100 is checked exactly when the zoom is 100.
        EXPECT_EQ(w.window->Button(QStringLiteral("Zoom100"))->isChecked(), s.zoom == 100);
    }
    // The page stays where it was: Ctrl with the wheel does not scroll.
    EXPECT_EQ(w.page(), 1);

    // From a fitted zoom the next step up, and the fit button comes up.
    w.window->ZoomFitClick();
    const int fitted = preview->Zoom();
    ASSERT_GT(fitted, 10);
    ASSERT_LT(fitted, 400);
    w.window->ZoomIn();
    const int ladder[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
    // The zoom moves to the first step above the fitted value: a fitted 87 goes to 100, and the
    // state turns to krZoomOther.
    EXPECT_EQ(preview->Zoom(), *std::find_if(std::begin(ladder), std::end(ladder), [&](int z) { return z > fitted; }));
    EXPECT_EQ(preview->ZoomState(), krZoomOther);
    EXPECT_FALSE(w.window->Button(QStringLiteral("ZoomFit"))->isChecked());
}

TEST(StandardPreview, ZoomingKeepsTheMiddleOfTheView)
{
    Window w(1);
    QScrollBar *bar = w.window->Preview()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    // This is the middle of the view as a fraction of the whole height: with maximum 1000, page
    // step 600 and value 500, it is (500 + 300) / 1600 = 0.5.
    const double before = (bar->value() + bar->pageStep() / 2.0) / (bar->maximum() + bar->pageStep());
    w.window->ZoomIn();
    const double after = (bar->value() + bar->pageStep() / 2.0) / (bar->maximum() + bar->pageStep());
    EXPECT_NEAR(after, before, 0.01);
}

TEST(StandardPreview, SearchHitIsOutlinedOnItsPage)
{
    auto printer = finishedPages(3, false, [](int n) {
        return n == 2 ? QStringList{QStringLiteral("Rit naar Breda")} : QStringList{QStringLiteral("Rit naar Gouda")};
    });
    auto *window = new TKRStandardPreview(printer.get());
    window->setWindowState(Qt::WindowNoState);
    window->resize(900, 700);
    window->show();
    settle();
    window->FindText(QStringLiteral("breda"), false);
    TKRPreviewImage *image = window->Preview()->Image();
    // Counts strongly red pixels in the area, clipped to the grabbed image, so a rectangle that
    // reaches past an edge does not read outside it.
    const auto redPixels = [&](const QRect &area) {
        const QImage shot = image->grab().toImage();
        int red = 0;
        for (int y = qMax(0, area.top()); y <= qMin(shot.height() - 1, area.bottom()); ++y)
            for (int x = qMax(0, area.left()); x <= qMin(shot.width() - 1, area.right()); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    // The search is done, but the window stays on page 1, so there is no outline yet.
    EXPECT_TRUE(image->highlights().isEmpty()); // page 1 has no Breda
    EXPECT_EQ(redPixels(image->rect()), 0);

    emit window->SearchResults()->itemClicked(window->SearchResults()->item(0));
    ASSERT_EQ(window->Preview()->PageNumber(), 2);
    ASSERT_EQ(image->highlights().size(), 1);
    // The frame around the word, its pen reaching a pixel beyond the rectangle.
    const QRect outline = image->highlightOnScreen(image->highlights().first()).adjusted(-1, -1, 1, 1);
    // More red pixels than twice the outline's width means at least the top and bottom edges are
    // drawn.
    EXPECT_GT(redPixels(outline), 2 * outline.width());
    EXPECT_EQ(redPixels(image->rect()), redPixels(outline)); // and nothing else
    // "Breda" is the end of its line, below the page heading on the left.
    EXPECT_GT(outline.left(), image->width() / 10);
    EXPECT_LT(outline.top(), image->height() / 4);

    // A search that finds nothing takes the outline away.
    window->FindText(QStringLiteral("Tilburg"), false);
    EXPECT_TRUE(image->highlights().isEmpty());
    EXPECT_EQ(redPixels(image->rect()), 0);
    delete window;
}

TEST(StandardPreview, ThumbnailSelectionGoesToItsPage)
{
    Window w(3);
    // Selecting row 2 shows page 3; FirstPageClick then moves the selection back to row 0.
    w.window->Thumbnails()->setCurrentCell(2, 0);
    EXPECT_EQ(w.page(), 3);
    EXPECT_EQ(w.window->StatusText(1), QStringLiteral("Pagina 3 van 3"));
    w.window->FirstPageClick();
    EXPECT_EQ(w.window->Thumbnails()->currentRow(), 0);
}

TEST(StandardPreview, ThumbnailRowsFollowThePaperShape)
{
    Window portrait(1);
    Window landscape(1, true);
    const int p = portrait.window->Thumbnails()->rowHeight(0);
    const int l = landscape.window->Thumbnails()->rowHeight(0);
    EXPECT_GT(p, l);
    const int column = portrait.window->Thumbnails()->columnWidth(0);
    // The one column fills the viewport less 4 pixels.
    EXPECT_EQ(column, portrait.window->Thumbnails()->viewport()->width() - 4);
    // The row follows the A4 ratio of 297 / 210: a column of 180 gives (180 − 20) × 1.414 ≈ 226.
    EXPECT_NEAR(p, (column - 20) * 297.0 / 210.0, 20); // less the height of a "P"
}

TEST(StandardPreview, ZoomButtonsKeepOneDown)
{
    Window w(1);
    w.window->Button(QStringLiteral("ZoomFit"))->click();
    EXPECT_EQ(w.window->Preview()->ZoomState(), krZoomToFit);
    EXPECT_TRUE(w.window->Button(QStringLiteral("ZoomFit"))->isChecked());
    // The zoom buttons behave like a group in which only one stays checked.
    EXPECT_FALSE(w.window->Button(QStringLiteral("Zoom100"))->isChecked());
    w.window->Button(QStringLiteral("ZoomWidth"))->click();
    EXPECT_EQ(w.window->Preview()->ZoomState(), krZoomToWidth);
    EXPECT_FALSE(w.window->Button(QStringLiteral("ZoomFit"))->isChecked());
    w.window->Button(QStringLiteral("Zoom100"))->click();
    EXPECT_EQ(w.window->Preview()->Zoom(), 100);
}

TEST(StandardPreview, CopyPutsThePageOnTheClipboard)
{
    Window w(2);
    w.window->NextPageClick();
    QApplication::clipboard()->clear();
    w.window->CopyClick();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    // The page is also stored under the window's own MIME type. Its first text record, "Pagina 2",
    // shows that the current page was copied.
    const auto page = PageMetafile::fromBytes(data->data(QStringLiteral("application/x-korvel-page")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->textRecords().first().text, QStringLiteral("Pagina 2"));
}

TEST(StandardPreview, EscapeClosesAndReleasesTheProducer)
{
    Window w(1);
    int closed = 0;
    w.printer->PreviewClosed = [&] { ++closed; };
    EXPECT_TRUE(w.printer->previewShowing());
    w.key(Qt::Key_Escape);
    settle();
    // The window removes itself through deleteLater, so deferred deletes are flushed before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.window.isNull());
    EXPECT_FALSE(w.printer->previewShowing());
    EXPECT_EQ(w.printer->viewer(), nullptr);
    // PreviewClosed runs exactly once, and the producer drops its viewer.
    EXPECT_EQ(closed, 1);
}

TEST(StandardPreview, CloseIsRefusedWhileGenerating)
{
    TKRPrinter printer;
    printer.BeginDocument();
    printer.NewPage();
    drawPreviewPage(printer, 1);
    QPointer<TKRStandardPreview> window = new TKRStandardPreview(&printer);
    window->show();
    // NewPage without EndDocument keeps page 2 open, so only page 1 counts as finished.
    printer.NewPage();
    drawPreviewPage(printer, 2);
    settle();
    // Page 2 is open: one thumbnail, and no navigation while pages come in.
    EXPECT_EQ(window->Thumbnails()->rowCount(), 1);
    EXPECT_FALSE(window->Button(QStringLiteral("NextPage"))->isEnabled());
    EXPECT_FALSE(window->Button(QStringLiteral("Print"))->isEnabled());
    EXPECT_TRUE(window->Button(QStringLiteral("Cancel"))->isEnabled());
    // close() returns false and the window stays visible while the document is still being
    // produced.
    EXPECT_FALSE(window->close());
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    printer.EndDocument();
    settle();
    EXPECT_EQ(window->Thumbnails()->rowCount(), 2);
    EXPECT_TRUE(window->Button(QStringLiteral("NextPage"))->isEnabled());
    EXPECT_FALSE(window->Button(QStringLiteral("Cancel"))->isEnabled());
    // After EndDocument, closing is allowed and the window deletes itself.
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(StandardPreview, CancelWithoutReportStopsTheProducer)
{
    TKRPrinter printer;
    printer.BeginDocument();
    printer.NewPage();
    auto *window = new TKRStandardPreview(&printer);
    // A disabled QToolButton ignores click(), so the button is enabled first; the click then
    // reaches its handler whatever state the window set.
    window->Button(QStringLiteral("Cancel"))->setEnabled(true);
    window->Button(QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(printer.cancelled());
    printer.EndDocument();
    delete window;
}

TEST(StandardPreview, ProgressShowsInStepsOfFive)
{
    TKRPrinter printer;
    printer.BeginDocument();
    printer.NewPage();
    auto *window = new TKRStandardPreview(&printer);
    struct Step { int progress; QString shown; };
    // The shown value is the progress rounded down to a multiple of 5. It is empty below 5 and at
    // 100, so 8 shows "5%". After 100, the values 0 and 4 also show nothing.
    const Step steps[] = {{3, QString()}, {5, QStringLiteral("5%")}, {8, QStringLiteral("5%")},
                          {10, QStringLiteral("10%")}, {40, QStringLiteral("40%")}, {100, QString()},
                          {0, QString()}, {4, QString()}};
    for (const Step &s : steps) {
        printer.SetProgress(s.progress);
        settle();
        EXPECT_EQ(window->StatusText(0), s.shown) << s.progress;
    }
    printer.EndDocument();
    delete window;
}
