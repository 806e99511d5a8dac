/*
 * Tests text search on stored pages. pageWith draws each string as its own text output on a
 * PageMetafile. pageContainsText and textHits look inside one output at a time and never across
 * two. searchPages runs over a producer's pages and returns the matching page numbers. The window
 * side is TSearchDlg, run through the static dialog-runner hook, plus the results tab, whose items
 * "Pagina N" move the preview to page N when clicked.
 */
#include "preview_support.h"

#include "output/printer.h"
#include "platform/pagemetafile.h"
#include "preview/preview.h"
#include "preview/search.h"
#include "preview/standardpreview.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// A page whose text outputs are exactly the given strings.
std::unique_ptr<PageMetafile> pageWith(const QStringList &outputs)
{
    // The page is 794 × 1123 units. y is raised by 20 before each use, so strings sit at y = 60,
    // 80, 100 and so on, at x = 40, and do not overlap.
    auto page = std::make_unique<PageMetafile>(QSize(794, 1123));
    QPainter p(page.get());
    p.setFont(QFont(QStringLiteral("Arial"), 10));
    int y = 40;
    for (const QString &text : outputs)
        p.drawText(QPointF(40, y += 20), text);
    return page;
}

} // namespace

TEST(Search, MatchesOneTextOutputWithOrWithoutCase)
{
    const auto page = pageWith({QStringLiteral("Rit naar ABC Taxi"), QStringLiteral("Klant aBc"),
                                QStringLiteral("Totaal"), QStringLiteral("Café Zuid")});
    struct Case { const char *text; bool matchCase; bool found; };
    const Case cases[] = {
        {"abc", false, true},  {"abc", true, false}, {"ABC", true, true},  {"aBc", true, true},
        {"TOTAAL", false, true}, {"totaal", true, false}, {"café", false, true}, {"CAFÉ", false, true},
        {"xyz", false, false}, {"", false, false},
        // Two outputs are never joined: "Totaal" and "Café" are separate strings.
        {"TotaalCafé", false, false}, {"Totaal Café", false, false},
    };
    // An empty search text never matches, as the "" case shows.
    for (const Case &c : cases)
        EXPECT_EQ(pageContainsText(*page, QString::fromUtf8(c.text), c.matchCase), c.found)
            << c.text << " matchCase=" << c.matchCase;
}

TEST(Search, TextSplitOverTwoOutputsIsNotFound)
{
    const auto page = pageWith({QStringLiteral("Schip"), QStringLiteral("hol")});
    EXPECT_FALSE(pageContainsText(*page, QStringLiteral("Schiphol"), false));
    EXPECT_TRUE(pageContainsText(*page, QStringLiteral("hol"), false));
}

TEST(Search, CharactersAreComparedByTheirLowByte)
{
    // U+0141 and U+0041 share the low byte 0x41: the stored pages of old held
    // one byte per character, so both read as "A".
    const auto page = pageWith({QStringLiteral("\u0141msterdam")});
    EXPECT_TRUE(pageContainsText(*page, QStringLiteral("Amsterdam"), true));
    // A character beyond the first 256 still finds itself.
    const auto euro = pageWith({QStringLiteral("Totaal € 17,00")});
    EXPECT_TRUE(pageContainsText(*euro, QStringLiteral("€ 17"), true));
}

TEST(Search, SearchPagesListsMatchingPagesInOrder)
{
    auto printer = finishedPages(6, false, [](int n) {
        return n % 2 == 0 ? QStringList{QStringLiteral("Schiphol - Utrecht")} : QStringList{QStringLiteral("Zwolle")};
    });
    // Page numbers start at 1 and come back in ascending order. "Pagina 5" is found only on page
    // 5, from the heading the test pages carry.
    EXPECT_EQ(searchPages(*printer, QStringLiteral("schiphol"), false), (QList<int>{2, 4, 6}));
    EXPECT_EQ(searchPages(*printer, QStringLiteral("schiphol"), true), QList<int>{});
    EXPECT_EQ(searchPages(*printer, QStringLiteral("Pagina 5"), true), QList<int>{5});
}

TEST(Search, HitsMarkTheFoundPartOfEachOutput)
{
    const auto page = pageWith({QStringLiteral("Zoekwoord"), QStringLiteral("niets"), QStringLiteral("WOORDEN"),
                                QStringLiteral("Straße")});
    const QList<MetafileText> records = page->textRecords();
    ASSERT_EQ(records.size(), 4);

    // Returns one rectangle per matching output, in record order. Each rectangle spans only the
    // matched part along the line but keeps the output's full top and height.
    const QList<QRectF> hits = textHits(*page, QStringLiteral("woord"), false);
    ASSERT_EQ(hits.size(), 2);
    // "woord" is the right part of "Zoekwoord" and the left part of "WOORDEN".
    const QRectF zoekwoord = records.at(0).bounds;
    EXPECT_GT(hits.at(0).left(), zoekwoord.left() + zoekwoord.width() / 4);
    EXPECT_NEAR(hits.at(0).right(), zoekwoord.right(), 1.0);
    EXPECT_EQ(hits.at(0).top(), zoekwoord.top());
    EXPECT_EQ(hits.at(0).height(), zoekwoord.height());
    const QRectF woorden = records.at(2).bounds;
    EXPECT_NEAR(hits.at(1).left(), woorden.left(), 1.0);
    EXPECT_LT(hits.at(1).right(), woorden.right() - 1);

    // With case on, only "Zoekwoord" holds lower-case "woord", so "WOORDEN" drops out.
    EXPECT_TRUE(textHits(*page, QStringLiteral("woord"), true).size() == 1);
    EXPECT_TRUE(textHits(*page, QStringLiteral("Tilburg"), false).isEmpty());
    EXPECT_TRUE(textHits(*page, QString(), false).isEmpty());
    // Upper case makes "ß" two letters: the whole output is marked.
    const QList<QRectF> strasse = textHits(*page, QStringLiteral("ss"), false);
    ASSERT_EQ(strasse.size(), 1);
    // The comparison is exact, so the rectangle must be the output's bounds unchanged.
    EXPECT_EQ(strasse.first(), records.at(3).bounds);
}

TEST(Search, ResultsTabListsPagesAndClickingGoesThere)
{
    auto printer = finishedPages(5, false, [](int n) {
        return n >= 3 ? QStringList{QStringLiteral("Rit naar Breda")} : QStringList{};
    });
    auto *window = new TKRStandardPreview(printer.get());
    window->show();
    // The runner stands in for exec(): it fills in the dialog and returns Accepted, so FindClick
    // searches for "breda" without any window showing.
    TKRStandardPreview::setDialogRunner([](QDialog &dialog) {
        auto &search = static_cast<TSearchDlg &>(dialog);
        EXPECT_EQ(search.windowTitle(), QStringLiteral("Zoek naar tekst"));
        search.setText(QStringLiteral("breda"));
        return int(QDialog::Accepted);
    });
    window->FindClick();
    TKRStandardPreview::setDialogRunner(nullptr);
    QListWidget *results = window->SearchResults();
    ASSERT_EQ(results->count(), 3);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("Pagina 3"));
    EXPECT_EQ(results->item(2)->text(), QStringLiteral("Pagina 5"));
    EXPECT_TRUE(results->isEnabled());
    EXPECT_EQ(window->SearchedText(), QStringLiteral("breda"));
    // A search with hits switches the side panel to its second tab, the results.
    EXPECT_EQ(window->SidePanel()->currentIndex(), 1);
    // Emitting itemClicked drives the same slot a mouse click would; item 1 is "Pagina 4".
    emit results->itemClicked(results->item(1));
    EXPECT_EQ(window->Preview()->PageNumber(), 4);

    window->FindText(QStringLiteral("Tilburg"), false);
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("Geen tekst gevonden"));
    // Without a hit, the list holds one disabled message item, so there is no page to click.
    EXPECT_FALSE(results->isEnabled());
    delete window;
}

TEST(Search, CancelledDialogLeavesTheResultsAlone)
{
    auto printer = finishedPages(2);
    auto *window = new TKRStandardPreview(printer.get());
    window->FindText(QStringLiteral("Pagina 2"), true);
    // Rejected means cancelled, and the earlier "Pagina 2" result must remain as it was.
    TKRStandardPreview::setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    window->FindClick();
    TKRStandardPreview::setDialogRunner(nullptr);
    ASSERT_EQ(window->SearchResults()->count(), 1);
    EXPECT_EQ(window->SearchResults()->item(0)->text(), QStringLiteral("Pagina 2"));
    delete window;
}

TEST(Search, DialogHasItsDutchControls)
{
    TSearchDlg dialog;
    const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("Overeenkomst"));
    QStringList buttons;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        buttons << b->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Zoeken")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Afbreken")));
    // The check box's state can be set and read back through setMatchCase and matchCase.
    dialog.setMatchCase(true);
    EXPECT_TRUE(dialog.matchCase());
}
