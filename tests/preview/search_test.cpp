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
    EXPECT_EQ(searchPages(*printer, QStringLiteral("schiphol"), false), (QList<int>{2, 4, 6}));
    EXPECT_EQ(searchPages(*printer, QStringLiteral("schiphol"), true), QList<int>{});
    EXPECT_EQ(searchPages(*printer, QStringLiteral("Pagina 5"), true), QList<int>{5});
}

TEST(Search, ResultsTabListsPagesAndClickingGoesThere)
{
    auto printer = finishedPages(5, false, [](int n) {
        return n >= 3 ? QStringList{QStringLiteral("Rit naar Breda")} : QStringList{};
    });
    auto *window = new TKRStandardPreview(printer.get());
    window->show();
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
    EXPECT_EQ(window->SidePanel()->currentIndex(), 1);
    emit results->itemClicked(results->item(1));
    EXPECT_EQ(window->Preview()->PageNumber(), 4);

    window->FindText(QStringLiteral("Tilburg"), false);
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("Geen tekst gevonden"));
    EXPECT_FALSE(results->isEnabled());
    delete window;
}

TEST(Search, CancelledDialogLeavesTheResultsAlone)
{
    auto printer = finishedPages(2);
    auto *window = new TKRStandardPreview(printer.get());
    window->FindText(QStringLiteral("Pagina 2"), true);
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
    dialog.setMatchCase(true);
    EXPECT_TRUE(dialog.matchCase());
}
