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
#include <QTableWidget>
#include <QTest>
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
        if (window)
            delete window.data();
    }
    int page() const { return window->Preview()->PageNumber(); }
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
        EXPECT_EQ(b->width(), 34);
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
    EXPECT_EQ(w.window->Thumbnails()->currentRow(), 0);
}

TEST(StandardPreview, UpAndDownScrollThenTurnThePage)
{
    Window w(2);
    QScrollBar *bar = w.window->Preview()->verticalScrollBar();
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
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(bar->value(), 43);
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_EQ(bar->value(), 0);
}

TEST(StandardPreview, GoToPageAsksAndFallsBackToPageOne)
{
    Window w(5);
    struct Case { std::optional<QString> answer; int expected; };
    const Case cases[] = {{QStringLiteral("4"), 4}, {QStringLiteral("6"), 1}, {QStringLiteral("3"), 3},
                          {QStringLiteral("0"), 1}, {QStringLiteral("3"), 3}, {QStringLiteral("drie"), 1},
                          {QStringLiteral("2"), 2}, {std::nullopt, 2}};
    PromptScope scope;
    for (const Case &c : cases) {
        scope.prompt.texts = {c.answer};
        w.window->GotoPageClick();
        EXPECT_EQ(w.page(), c.expected) << (c.answer ? c.answer->toStdString() : "cancelled");
    }
    ASSERT_FALSE(scope.prompt.shown.isEmpty());
    EXPECT_EQ(scope.prompt.shown.first().title, QStringLiteral("Selecteer een pagina van 1 tot 5"));
    EXPECT_EQ(scope.prompt.shown.first().text, QStringLiteral("Geef paginanummer"));
}

TEST(StandardPreview, ThumbnailSelectionGoesToItsPage)
{
    Window w(3);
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
    EXPECT_EQ(column, portrait.window->Thumbnails()->viewport()->width() - 4);
    EXPECT_NEAR(p, (column - 20) * 297.0 / 210.0, 20); // less the height of a "P"
}

TEST(StandardPreview, ZoomButtonsKeepOneDown)
{
    Window w(1);
    w.window->Button(QStringLiteral("ZoomFit"))->click();
    EXPECT_EQ(w.window->Preview()->ZoomState(), krZoomToFit);
    EXPECT_TRUE(w.window->Button(QStringLiteral("ZoomFit"))->isChecked());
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.window.isNull());
    EXPECT_FALSE(w.printer->previewShowing());
    EXPECT_EQ(w.printer->viewer(), nullptr);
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
    printer.NewPage();
    drawPreviewPage(printer, 2);
    settle();
    // Page 2 is open: one thumbnail, and no navigation while pages come in.
    EXPECT_EQ(window->Thumbnails()->rowCount(), 1);
    EXPECT_FALSE(window->Button(QStringLiteral("NextPage"))->isEnabled());
    EXPECT_FALSE(window->Button(QStringLiteral("Print"))->isEnabled());
    EXPECT_TRUE(window->Button(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_FALSE(window->close());
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    printer.EndDocument();
    settle();
    EXPECT_EQ(window->Thumbnails()->rowCount(), 2);
    EXPECT_TRUE(window->Button(QStringLiteral("NextPage"))->isEnabled());
    EXPECT_FALSE(window->Button(QStringLiteral("Cancel"))->isEnabled());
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
