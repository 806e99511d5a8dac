/*
 * Checks the designer's element context menu: which situation a selection maps to, which entries
 * that situation lists, how the built QMenu shows them, how an element's Enabled state is read and
 * toggled, and what running the menu modally returns. One table of cases drives both parameterized
 * tests, comparing entries through a text form of code, check mark and caption.
 */
#include "engine_support.h"

#include "designer/engine/designermessages.h"
#include "designer/engine/elementmenu.h"
#include "report/design/designreport.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Each entry as "code mark caption", separators as "—", captions from the
// designer window's message table.
QStringList shown(const QList<ElementMenuEntry> &entries)
{
    // Code 1 with a blank mark and caption Bewerk gives "1   Bewerk", the blank mark sitting
    // between two single spaces.
    QStringList lines;
    for (const ElementMenuEntry &e : entries)
        lines << (e.isSeparator() ? QStringLiteral("—")
                                  : QStringLiteral("%1 %2 %3").arg(e.code).arg(QLatin1Char(e.mark))
                                        .arg(DesignerMessage(DesignerMessageTable(), e.captionKey)));
    return lines;
}

// One table row: the inputs to the situation mapping, the Enabled state, the expected situation
// and the expected entries.
struct MenuCase
{
    const char *name;
    int selectionCount;
    bool inGroup;
    bool isBand;
    bool scripts;
    ElementEnabledState enabled;
    ElementMenuSituation situation;
    QStringList entries;
};

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const MenuCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString Sep = QStringLiteral("—");

// The rows show the rules: a Scripts entry appears only with nothing selected or for a band, and a
// band without scripts maps to OneElement; grouping entries appear for a group and for several
// selected. In the Several row the Enabled mark is D even though the state is Off.
const MenuCase menuCases[] = {
    {"NothingSelectedWithScripts", 0, false, false, true, ElementEnabledState::Neither,
     ElementMenuSituation::NothingSelectedWithScripts, {"1   Bewerk", Sep, "3   Scripts"}},
    {"NothingSelectedWithoutScripts", 0, false, false, false, ElementEnabledState::Neither,
     ElementMenuSituation::NothingSelectedWithoutScripts, {}},
    {"ClickedInGroup", 2, true, false, true, ElementEnabledState::On, ElementMenuSituation::ClickedInGroup,
     {"0 Y Enabled", Sep, "1   Bewerk", "2   Instellingen", Sep, "4   Breng naar voor", "5   Zend naar achteren", Sep,
      "6   Groeperen elementen", "7   Groeperen elementen opheffen", "8   Opheffen alle element groepen"}},
    {"OneBandWithScripts", 1, false, true, true, ElementEnabledState::Off, ElementMenuSituation::OneBandWithScripts,
     {"0 N Enabled", Sep, "1   Bewerk", "2   Instellingen", Sep, "3   Scripts", Sep, "4   Breng naar voor",
      "5   Zend naar achteren"}},
    {"OneBandWithoutScripts", 1, false, true, false, ElementEnabledState::On, ElementMenuSituation::OneElement,
     {"0 Y Enabled", Sep, "1   Bewerk", "2   Instellingen", Sep, "4   Breng naar voor", "5   Zend naar achteren"}},
    {"OneElementWithScripts", 1, false, false, true, ElementEnabledState::Neither, ElementMenuSituation::OneElement,
     {"0 D Enabled", Sep, "1   Bewerk", "2   Instellingen", Sep, "4   Breng naar voor", "5   Zend naar achteren"}},
    {"Several", 3, false, false, true, ElementEnabledState::Off, ElementMenuSituation::Several,
     {"0 D Enabled", Sep, "1   Bewerk", "2   Instellingen", Sep, "4   Breng naar voor", "5   Zend naar achteren", Sep,
      "6   Groeperen elementen"}},
};

class ElementMenuTable : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(ElementMenuTable, SituationGivesItsEntries)
{
    const MenuCase &c = GetParam();
    const ElementMenuSituation situation = ElementMenuSituationFor(c.selectionCount, c.inGroup, c.isBand, c.scripts);
    EXPECT_EQ(situation, c.situation);
    EXPECT_EQ(shown(ElementMenuEntries(situation, c.enabled)), c.entries);
}

// The built menu shows the same: captions, separators, check marks, and the
// "D" entry checked but not selectable.
TEST_P(ElementMenuTable, TheMenuShowsTheEntries)
{
    const MenuCase &c = GetParam();
    // The situation is taken from the row rather than computed, so a wrong mapping fails only the
    // first test.
    const QList<ElementMenuEntry> entries = ElementMenuEntries(c.situation, c.enabled);
    std::unique_ptr<QMenu> menu = BuildElementMenu(entries, DesignerMessageTable());
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ElementMenuEntry &e = entries[i];
        // Adding i to the failure message names the index that differs.
        ASSERT_EQ(actions[i]->isSeparator(), e.isSeparator()) << i;
        if (e.isSeparator())
            continue;
        EXPECT_EQ(ElementMenuCodeOf(actions[i]), e.code);
        EXPECT_EQ(actions[i]->text(), DesignerMessage(DesignerMessageTable(), e.captionKey));
        // A blank mark means no check box; Y and D show checked, N unchecked, and D is disabled so
        // it can't be toggled.
        EXPECT_EQ(actions[i]->isCheckable(), e.mark != ' ');
        EXPECT_EQ(actions[i]->isChecked(), e.mark == 'Y' || e.mark == 'D');
        EXPECT_EQ(actions[i]->isEnabled(), e.mark != 'D');
    }
}

// Each instance is named after its row's name.
INSTANTIATE_TEST_SUITE_P(Situations, ElementMenuTable, ::testing::ValuesIn(menuCases),
                         [](const ::testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

TEST(ElementMenu, EnabledEntryFollowsEditorEnabledThenEnabled)
{
    test::prepareEngineClasses();
    test::EngineHost host;
    host.smallReport();
    // Engine classes are prepared before the host builds the small report that holds band Detail
    // and label Naam.
    auto *band = qobject_cast<TKRDesignBand *>(host.findComponent(QStringLiteral("Detail")));
    auto *label = qobject_cast<TKRDesignLabel *>(host.findComponent(QStringLiteral("Naam")));
    QObject plain;

    EXPECT_EQ(ElementEnabledStateOf(band), ElementEnabledState::On);
    // For a band the toggle flips EditorEnabled and for a label Enabled; each returns true, and
    // the state then reads Off.
    EXPECT_TRUE(ToggleElementEnabled(band));
    EXPECT_FALSE(band->EditorEnabled());
    EXPECT_EQ(ElementEnabledStateOf(band), ElementEnabledState::Off);

    EXPECT_EQ(ElementEnabledStateOf(label), ElementEnabledState::On);
    EXPECT_TRUE(ToggleElementEnabled(label));
    EXPECT_FALSE(label->Enabled());
    EXPECT_EQ(ElementEnabledStateOf(label), ElementEnabledState::Off);

    // A plain QObject and null both give Neither, and toggling a plain object returns false.
    EXPECT_EQ(ElementEnabledStateOf(&plain), ElementEnabledState::Neither);
    EXPECT_FALSE(ToggleElementEnabled(&plain));
    EXPECT_EQ(ElementEnabledStateOf(nullptr), ElementEnabledState::Neither);
}

// The menu runs modally: the chosen entry's code comes back, Escape gives -1.
TEST(ElementMenu, ExecReturnsTheChosenCodeOrMinusOne)
{
    const QList<ElementMenuEntry> entries =
        ElementMenuEntries(ElementMenuSituation::ClickedInGroup, ElementEnabledState::On);
    std::unique_ptr<QMenu> menu = BuildElementMenu(entries, DesignerMessageTable());
    // The index counts separators: in the ClickedInGroup list, index 9 is entry 7, the ungroup
    // entry.
    QAction *ungroup = menu->actions().at(9);
    ASSERT_EQ(ElementMenuCodeOf(ungroup), emUngroup);
    // exec blocks until the menu closes, so the single shot runs inside the menu's modal loop and
    // picks the entry by key.
    QTimer::singleShot(0, menu.get(), [&] {
        menu->setActiveAction(ungroup);
        QTest::keyClick(menu.get(), Qt::Key_Return);
    });
    EXPECT_EQ(ExecElementMenu(*menu, QPoint(10, 10)), emUngroup);

    // Escape closes the menu with nothing chosen.
    QTimer::singleShot(0, menu.get(), [&] { QTest::keyClick(menu.get(), Qt::Key_Escape); });
    EXPECT_EQ(ExecElementMenu(*menu, QPoint(10, 10)), emNone);
    EXPECT_EQ(ElementMenuCodeOf(nullptr), emNone);
}

} // namespace
} // namespace korvel
