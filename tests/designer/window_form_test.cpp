/*
 * Google Test cases that drive the report designer window, each built on a temporary program
 * folder that holds a "Rapporten" subfolder. Every user question goes to a RecordingPrompt: tests
 * queue its answers and file choices before acting, then read back what it showed and which files
 * it asked for. The cases cover menus, toolbar and palette buttons, palette placement by window
 * height, and saving, opening and closing. They also cover the settings file, the caption, a
 * keyboard move checked line by line in saved files, history name shortening and the registered
 * modal dialog.
 */
#include "engine_support.h"
#include "support/testsupport.h"

#include "designer/engine/insertkinds.h"
#include "designer/engine/reportdesigner.h"
#include "designer/surface/componentmover.h"
#include "designer/window/designerform.h"
#include "platform/inifile.h"
#include "platform/userprompt.h"
#include "report/design/designreport.h"
#include "storage/reportdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korvel {
namespace {

// A designer window on a program folder of its own, every question
// answered by the test.
struct WindowFixture : ::testing::Test
{
    // Serves as the form's program folder, where settings and "Rapporten" live; QTemporaryDir
    // deletes it when the fixture ends.
    QTemporaryDir folder;
    // Tests fill answers and files before an action and inspect shown and fileRequests after it.
    RecordingPrompt prompt;
    // Held by pointer so TearDown and the close test can destroy or replace the window.
    std::unique_ptr<TReportDesignerForm> form;

    void SetUp() override
    {
        // Engine classes are prepared and the prompt is installed before the form exists, so the
        // form's constructor already runs with both in place.
        test::prepareEngineClasses();
        setUserPrompt(&prompt);
        // The save dialog for an untitled report is expected to start in this folder.
        QDir(folder.path()).mkdir(QStringLiteral("Rapporten"));
        // The second argument is the program folder; the settings test expects KRDESIGN.INI to
        // appear there.
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
    }
    void TearDown() override
    {
        // The form goes before the prompt is removed, so anything asked while it is destroyed
        // still reaches the recorder.
        form.reset();
        setUserPrompt(nullptr);
    }
    // Names with slashes give nested paths, e.g. "Rapporten/Eerste.KR3" inside the temporary
    // folder.
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    QString copyDemo(const QString &name) const
    {
        // The copy's success is not checked; a failed copy shows up later when opening the
        // returned path fails.
        const QString target = path(name);
        QFile::copy(test::engineDemoReportPath(name), target);
        // Owner read and write are set so the copy can be saved over whatever permissions the
        // source had.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // An unreadable or missing file reads as an empty array instead of failing the test here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// "caption" or "—" for a separator; sub-menus as "caption ▸ a|b".
QStringList MenuTree(const QMenu *menu)
{
    // Only one level of sub-menu is expanded; deeper menus would appear as plain captions.
    QStringList items;
    for (QAction *a : menu->actions()) {
        // Recent-file entries are skipped so the expected lists don't depend on history from
        // earlier saves.
        if (a->objectName().startsWith(QStringLiteral("History")))
            continue;
        if (a->isSeparator())
            items << QStringLiteral("—");
        else if (a->menu()) {
            QStringList sub;
            for (QAction *s : a->menu()->actions())
                sub << s->text();
            items << a->text() + QStringLiteral(" ▸ ") + sub.join('|');
        } else
            items << a->text();
    }
    return items;
}

TEST_F(WindowFixture, StartsUntitledWithTheStoredCaptionAndMaximised)
{
    // An untitled report shows the stored caption followed by " - Naamloos".
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velto Korvel® Rapportgenerator - Naamloos"));
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form->CurrentFileName().isEmpty());
    EXPECT_EQ(form->KRepDesigner1->objectName(), QStringLiteral("KRepDesigner1"));
    // The designer component must edit the same report object the form exposes.
    EXPECT_EQ(form->KRepDesigner1->KReport(), form->KorvelReport);
}

TEST_F(WindowFixture, MenuTreeInOrderWithSeparators)
{
    QStringList menus;
    for (QAction *a : form->MainMenu->actions())
        menus << a->text();
    // Only the texts of the top-level actions are compared here; their sub-menus are expanded
    // below.
    EXPECT_EQ(menus, (QStringList{"&Bestand", "&Bewerk", "&Bekijk", "&Rapport", "&Help"}));
    const QList<QAction *> top = form->MainMenu->actions();
    EXPECT_EQ(MenuTree(top[0]->menu()), (QStringList{"&Nieuw...", "&Openen...", "Be&waar", "Bewaar &als...", "—",
                                                      "Be&kijken", "—", "&Afdrukken", "Printer instellen", "—",
                                                      "&Sluiten"}));
    EXPECT_EQ(MenuTree(top[1]->menu()),
              (QStringList{"Ongedaan", "—", "Knip", "Kopiëer", "Plak", "Verwijder", "—",
                           "&Uitlijnen ▸ &Links|&Rechts|&Bovenaan|&Onderaan",
                           "&Centreer elementen ▸ &Horizontaal|&Verticaal",
                           "Cen&treer op band ▸ &Horizontaal|&Verticaal",
                           "&Gelijkmatig spatiëren ▸ &Horizontaal|&Verticaal", "—", "Stuur naar achter",
                           "Breng naar voor"}));
    EXPECT_EQ(MenuTree(top[2]->menu()),
              (QStringList{"Knoppenbalk", "Lettertype knoppenbalk", "Element knoppenbalk", "Statuslijn",
                           "Data velden", "—", "Vergroten ▸ Standaard waarde|Vergroten|Verkleinen", "—",
                           "Roteer banden", "Verberg banden", "Herstel banden", "—", "&Instellingen..."}));
    EXPECT_EQ(MenuTree(top[3]->menu()), (QStringList{"&Instellingen...", "—", "&Datasets..."}));
    EXPECT_EQ(MenuTree(top[4]->menu()), (QStringList{"Over Velto Korvel"}));
    // The Help menu exists in the tree but is expected to be hidden.
    EXPECT_FALSE(top[4]->isVisible());
}

TEST_F(WindowFixture, ButtonsCarryTheirHintsAndTheEngineTheirCommands)
{
    // Each entry of the toolbar table must match a button by object name and carry its hint as
    // tooltip. Entries with a slot name must also be the button the engine bound to that command.
    for (const TDesignerButtonText &b : DesignerToolbarButtons()) {
        QToolButton *button = form->Button(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        if (*b.slot)
            EXPECT_EQ(form->KRepDesigner1->SpeedButtons()->Slot(QString::fromLatin1(b.slot)), button) << b.name;
    }
    // Without the count check, a shortened table would still pass the loop.
    EXPECT_EQ(DesignerToolbarButtons().size(), 21);
    // Aligning left and top edges works from the buttons and the menu.
    EXPECT_EQ(form->KRepDesigner1->SpeedButtons()->Slot("AlignLeft"), form->Button("LeftButton"));
    EXPECT_EQ(form->KRepDesigner1->SpeedButtons()->Slot("AlignTop"), form->Button("TopButton"));
    EXPECT_EQ(form->KRepDesigner1->MenuItems()->Slot("AlignLeft"), form->MenuAction("AlignLeftMI"));
    EXPECT_EQ(form->KRepDesigner1->MenuItems()->Slot("AlignTop"), form->MenuAction("AlignTopMI"));
}

TEST_F(WindowFixture, PaletteToolsSetTheirInsertCodes)
{
    ASSERT_EQ(DesignerPaletteButtons().size(), 20);
    // Clicking a tool puts the designer into inserting that element kind and leaves the tool
    // checked. The buttons are clicked one after another, so each click replaces the previous
    // mode.
    for (const TDesignerButtonText &b : DesignerPaletteButtons()) {
        QToolButton *button = form->Button(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        EXPECT_FALSE(button->isHidden()) << b.name;
        button->click();
        EXPECT_EQ(form->KRepDesigner1->InsertMode(), b.insertCode) << b.name;
        EXPECT_TRUE(button->isChecked()) << b.name;
    }
    // The normal-pointer button ends insert mode, which reads as 0.
    form->Button("NormalSpeedButton")->click();
    EXPECT_EQ(form->KRepDesigner1->InsertMode(), 0);
}

TEST_F(WindowFixture, PropertyBarHintsSizesAndGeometry)
{
    const QStringList hints{form->TypeLabel->toolTip(), form->AllComboBox->toolTip(), form->AllEdit->toolTip(),
                            form->FontComboBox->toolTip(), form->FontSizeComboBox->toolTip()};
    EXPECT_EQ(hints, (QStringList{"Elementtype", "type van het element", "Elementtext", "Lettertype", "Grootte"}));
    QStringList sizes;
    for (int i = 0; i < form->FontSizeComboBox->count(); ++i)
        sizes << form->FontSizeComboBox->itemText(i);
    // The size list is fixed, not taken from the font, and 10 is preselected.
    EXPECT_EQ(sizes.join(' '), QStringLiteral("4 5 6 7 8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72"));
    EXPECT_EQ(form->FontSizeComboBox->currentText(), QStringLiteral("10"));
    const struct { const char *name, *hint; } buttons[] = {
        {"BoldSpeedButton", "vet"}, {"ItalicSpeedButton", "italic"}, {"UnderlineSpeedButton", "Onderlijnen"},
        {"TextLeftAlignButton", "Links uitlijnen"}, {"TextCenterAlignButton", "Gecentreerd uitlijnen"},
        {"TextRightAlignButton", "Rechts uitlijnen"}, {"FontColorSpeedbutton", "Letterkleur"},
        {"FrameSpeedButton", "Stel kader in"},
    };
    for (const auto &b : buttons) {
        ASSERT_NE(form->Button(b.name), nullptr) << b.name;
        EXPECT_EQ(form->Button(b.name)->toolTip(), QString::fromUtf8(b.hint)) << b.name;
    }
    // Fixed pixel heights of the property panel and the scroll strip.
    EXPECT_EQ(form->PropertyPanel->height(), 36);
    EXPECT_EQ(form->ScrollBox2->height(), 15);
}

TEST_F(WindowFixture, PalettePlacementFollowsTheWindowHeight)
{
    // 20 buttons need 20 + 29 * 20 = 600 pixels and 120 more for the rest.
    const struct { int height; bool top; } cases[] = {{700, true}, {719, true}, {720, false}, {1024, false}};
    for (const auto &c : cases) {
        // The height is passed in, so placement is tested without resizing the window. Worked
        // example: 719 is below 600 + 120 = 720, so the palette goes on top, and 720 moves it to
        // the left.
        form->ArrangePalette(c.height);
        EXPECT_EQ(form->PaletteAtTop(), c.top) << c.height;
        // The two view-menu checks always mirror the placement, exactly one of them set.
        EXPECT_EQ(form->MenuAction("TopElementPanelMI")->isChecked(), c.top) << c.height;
        EXPECT_EQ(form->MenuAction("LeftElementPanelMI")->isChecked(), !c.top) << c.height;
        for (int k = 0; k < DesignerPaletteButtons().size(); ++k) {
            const QPoint at = form->Button(QString::fromLatin1(DesignerPaletteButtons()[k].name))->pos();
            // On top the buttons step 29 pixels across from x = 8; on the left they step 28 down
            // from y = 8. Button 19 lands at (559, 6) on top or (6, 540) on the left.
            EXPECT_EQ(at, c.top ? QPoint(8 + 29 * k, 6) : QPoint(6, 8 + 28 * k)) << c.height << " button " << k;
        }
        // Only the dimension across the panel is limited: 38 high on top, 39 wide on the left.
        if (c.top)
            EXPECT_EQ(form->ElementPanel->maximumHeight(), 38);
        else
            EXPECT_EQ(form->ElementPanel->maximumWidth(), 39);
    }
}

TEST_F(WindowFixture, SaveOfAnUntitledReportAsksForANameInRapporten)
{
    // Marking the report modified makes the save go through the dialog path for an untitled
    // report.
    form->KRepDesigner1->MarkModified(true);
    prompt.files = {std::optional<QString>()}; // cancelled
    // An empty optional is a cancelled dialog; the save reports failure and no file is written,
    // neither in Rapporten nor in the working folder.
    EXPECT_FALSE(form->SaveReport());
    ASSERT_EQ(prompt.fileRequests.size(), 1);
    EXPECT_EQ(prompt.fileRequests[0].folder, path("Rapporten"));
    EXPECT_EQ(prompt.fileRequests[0].suggested, QStringLiteral("Naamloos.kr3"));
    EXPECT_FALSE(QFile::exists(path("Rapporten/Naamloos.kr3")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("Naamloos.kr3")));

    // The chosen name is kept exactly, upper-case extension included, while the suggestion uses
    // ".kr3".
    prompt.files = {path("Rapporten/Eerste.KR3")};
    EXPECT_TRUE(form->SaveReport());
    EXPECT_TRUE(QFile::exists(path("Rapporten/Eerste.KR3")));
    EXPECT_EQ(form->CurrentFileName(), path("Rapporten/Eerste.KR3"));
    // Once the file has a name, the caption is just the path in native separators, with the stored
    // caption gone.
    EXPECT_EQ(form->windowTitle(), QDir::toNativeSeparators(path("Rapporten/Eerste.KR3")));
    EXPECT_FALSE(form->KRepDesigner1->Modified());
    // A successful save enters the file as the only recent entry.
    EXPECT_EQ(form->RecentFiles(), QStringList{path("Rapporten/Eerste.KR3")});
}

TEST_F(WindowFixture, AFailedOpenLeavesThePreviousReportNameAndCaption)
{
    const QString good = copyDemo(QStringLiteral("Omzet.KR3"));
    ASSERT_TRUE(form->OpenReport(good));
    // The caption is refreshed by hand so it carries the modified star before the failing open.
    form->KRepDesigner1->MarkModified(true);
    form->UpdateCaption();
    // The serialized report is the reference showing that the failed load left the open report
    // untouched.
    const QByteArray before = form->KRepDesigner1->SaveReportBytes();
    const QString caption = form->windowTitle();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" *")));
    // The damaged file is the first 3000 bytes of the good one.
    const QString damaged = test::writeFile(folder, QStringLiteral("Kapot.KR3"), read(good).left(3000));
    prompt.answers = {UserPrompt::Answer::Yes}; // go on without saving
    EXPECT_FALSE(form->OpenReport(damaged));
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("Fout in rapport bestand !"));
    EXPECT_EQ(form->KRepDesigner1->SaveReportBytes(), before);
    EXPECT_EQ(form->CurrentFileName(), good);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_TRUE(form->KRepDesigner1->Modified());
    // The undo history is expected empty after the failed attempt even though the report was
    // marked modified.
    EXPECT_FALSE(form->KRepDesigner1->CanUndo());
    // A failed open adds nothing to the recent list.
    EXPECT_EQ(form->RecentFiles(), QStringList{good});
}

TEST_F(WindowFixture, OpenAndNewEmptyTheUndoStack)
{
    form->KRepDesigner1->MarkModified(true);
    // Marking the report modified leaves something to undo, as this precondition shows.
    ASSERT_TRUE(form->KRepDesigner1->CanUndo());
    // Yes is queued for the question asked before a modified report is replaced.
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(form->OpenReport(copyDemo(QStringLiteral("Bedrijven.KR3"))));
    EXPECT_FALSE(form->KRepDesigner1->CanUndo());
    form->KRepDesigner1->MarkModified(true);
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(form->NewReport());
    EXPECT_FALSE(form->KRepDesigner1->CanUndo());
    EXPECT_TRUE(form->CurrentFileName().isEmpty());
}

// One close scenario: queued answers to the save question, file dialog results, whether the window
// ends hidden and whether the target file exists.
struct CloseCase
{
    const char *name;
    QList<UserPrompt::Answer> answers;
    QList<std::optional<QString>> files;
    bool closes;
    bool saved;
};

TEST_F(WindowFixture, ClosingAModifiedReportAsksAndKeepsTheWindowOpenWhenSavingFails)
{
    // "SAVED" is a marker the loop replaces with the case's own target path; a path under a
    // missing folder makes the save fail, so the window must stay open.
    const CloseCase cases[] = {
        {"cancel", {UserPrompt::Answer::Cancel}, {}, false, false},
        {"no", {UserPrompt::Answer::No}, {}, true, false},
        {"yesButSaveDialogCancelled", {UserPrompt::Answer::Yes}, {std::optional<QString>()}, false, false},
        {"yesIntoAMissingFolder", {UserPrompt::Answer::Yes}, {QStringLiteral("/nonexistent/x/Rapport.KR3")}, false, false},
        {"yesSaved", {UserPrompt::Answer::Yes}, {QStringLiteral("SAVED")}, true, true},
    };
    for (const CloseCase &c : cases) {
        // A fresh form per case keeps the modified flag and visibility from leaking between cases;
        // the assignment destroys the previous form.
        form = std::make_unique<TReportDesignerForm>(nullptr, folder.path());
        form->show();
        form->KRepDesigner1->MarkModified(true);
        prompt.shown.clear();
        prompt.answers = c.answers;
        prompt.files.clear();
        const QString target = path(QStringLiteral("Rapporten/%1.KR3").arg(QString::fromLatin1(c.name)));
        for (const auto &f : c.files)
            prompt.files.append(f && *f == QStringLiteral("SAVED") ? std::optional<QString>(target) : f);
        form->close();
        // A refused close leaves the window visible; an accepted one hides it.
        EXPECT_EQ(!form->isVisible(), c.closes) << c.name;
        EXPECT_EQ(QFile::exists(target), c.saved) << c.name;
        ASSERT_FALSE(prompt.shown.isEmpty()) << c.name;
        EXPECT_EQ(prompt.shown.first().title, QStringLiteral("Bewaren gegevens")) << c.name;
        // The question names the untitled report as "Naamloos.kr3".
        EXPECT_EQ(prompt.shown.first().text, QStringLiteral("Rapport Naamloos.kr3 bewaren?")) << c.name;
        // hide does not go through close handling, so no further question is asked before the form
        // is replaced.
        form->hide();
    }
}

TEST_F(WindowFixture, SettingsFileWrittenAtCloseAndReadBackIgnoringValuesOutOfRange)
{
    form->KRepDesigner1->SetGridSizeX(8);
    form->KRepDesigner1->SetKeyboardMoveY(3);
    form->show();
    form->close();
    // Settings are written when the window closes, into KRDESIGN.INI in the program folder.
    IniFile written(path("KRDESIGN.INI"));
    EXPECT_EQ(written.intValue("Editor", "GridSizeX"), 8);
    EXPECT_EQ(written.intValue("Editor", "KeyboardMoveY"), 3);

    // Zero grid height, a keyboard step of 40000 and unit 9 are out of range; on reading, each is
    // ignored and a value in range remains.
    written.setInt("Editor", "GridSizeY", 0);
    written.setInt("Editor", "KeyboardMoveX", 40000);
    written.setInt("Display", "Units", 9);
    written.setValue("History", "History1", path("Oud.KR3"));
    ASSERT_TRUE(written.save());
    // A second form on the same folder reads the edited file while it is constructed.
    TReportDesignerForm again(nullptr, folder.path());
    EXPECT_EQ(again.KRepDesigner1->GridSizeX(), 8);
    EXPECT_GE(again.KRepDesigner1->GridSizeY(), 1);
    EXPECT_LE(again.KRepDesigner1->KeyboardMoveX(), 32000);
    EXPECT_EQ(int(again.KorvelReport->Units()), 0);
    EXPECT_EQ(again.RecentFiles(), QStringList{path("Oud.KR3")});
    // Undo depth is expected at 50 after reading this file.
    EXPECT_EQ(again.KRepDesigner1->UndoLevels(), 50);
}

TEST_F(WindowFixture, CaptionShowsAStarWhileModified)
{
    form->KRepDesigner1->MarkModified(true);
    form->UpdateCaption();
    // While modified, the caption is the stored caption with " *" appended.
    EXPECT_EQ(form->windowTitle(), TReportDesignerForm::StoredCaption + QStringLiteral(" *"));
    prompt.files = {path("Rapporten/Ster.KR3")};
    ASSERT_TRUE(form->SaveReport());
    // After saving, the caption is the file path alone, without the star.
    EXPECT_EQ(form->windowTitle(), QDir::toNativeSeparators(path("Rapporten/Ster.KR3")));
}

// Pictures of the window for a person to look at: KORVEL_SHOTS names the
// folder; without it nothing is taken.
TEST_F(WindowFixture, ScreenshotsWhenAFolderIsNamed)
{
    const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "KORVEL_SHOTS not set";
    QDir().mkpath(shots);
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(form->OpenReport(copyDemo(QStringLiteral("Omzet.KR3"))));
    form->show();
    form->ArrangePalette();
    // The wait lets the window lay itself out and paint before it is grabbed.
    QTest::qWait(500);
    // The screen size goes into the file name, e.g. designer-1920x1080.png, so shots from
    // different screens don't overwrite each other.
    const QString size = QStringLiteral("%1x%2").arg(form->screen()->geometry().width()).arg(
        form->screen()->geometry().height());
    EXPECT_TRUE(form->grab().save(QDir(shots).filePath(QStringLiteral("designer-%1.png").arg(size))));
    // The report is unmarked so disposing of the form asks no save question.
    form->KRepDesigner1->SetModified(false);
}

TEST_F(WindowFixture, ALabelMovedFiveStepsRightChangesOnlyItsPosition)
{
    prompt.answers = {UserPrompt::Answer::Yes};
    ASSERT_TRUE(form->OpenReport(copyDemo(QStringLiteral("Omzet.KR3"))));
    // A keyboard step of one pixel makes five presses move exactly 5.
    form->KRepDesigner1->SetKeyboardMoveX(1);
    prompt.files = {path("Rapporten/Voor.KR3")};
    // Saved before the move as the baseline for the line comparison.
    ASSERT_TRUE(form->SaveReportAs());
    auto *label = form->KorvelReport->findChild<QWidget *>(QStringLiteral("Kop1"));
    ASSERT_NE(label, nullptr);
    const int left = label->x();
    form->show();
    // The label must be selected so the key presses reach its selection frame.
    form->KRepDesigner1->SelectElement(label);
    // The arrow keys belong to the selection frame.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form->KRepDesigner1->Mover(), Qt::Key_Right);
    EXPECT_EQ(label->x(), left + 5);
    EXPECT_TRUE(form->KRepDesigner1->Modified());
    prompt.files = {path("Rapporten/Na.KR3")};
    ASSERT_TRUE(form->SaveReportAs());
    const QList<QByteArray> before = read(path("Rapporten/Voor.KR3")).split('\n');
    const QList<QByteArray> after = read(path("Rapporten/Na.KR3")).split('\n');
    // The move must not add or drop lines, so the files compare line by line.
    ASSERT_EQ(before.size(), after.size());
    QStringList changed;
    for (int i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed << QString::fromLatin1(before[i].trimmed() + " -> " + after[i].trimmed());
    // Exactly two lines may differ: the pixel Left and a second position value.
    ASSERT_EQ(changed.size(), 2) << changed.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(changed[0], QStringLiteral("Left = %1 -> Left = %2").arg(left).arg(left + 5));
    // The label's left edge in tenths of a millimetre follows: 5 pixels at
    // 96 per inch.
    const QStringList values = changed[1].split(QStringLiteral(" -> "));
    ASSERT_EQ(values.size(), 2) << changed[1].toStdString();
    // 5 × 254 / 96 ≈ 13.23 tenths of a millimetre, accepted within ±1.0, so 12.23 to 14.23.
    EXPECT_NEAR(values[1].toDouble() - values[0].toDouble(), 5 * 254.0 / 96, 1.0) << changed[1].toStdString();
    // Unmarked so the fixture disposes of the form without a save question.
    form->KRepDesigner1->SetModified(false);
}

TEST(RecentFiles, LongNamesLoseTrailingFolders)
{
    // Folders nearest the file give way to "..." while leading folders and the file name stay.
    // Short paths, bare names and files directly under the root stay whole however long.
    const struct { const char *full, *shown; } cases[] = {
        {"/srv/Rapporten/Maandelijks/Omzet.kr3", "/srv/Rapporten/.../Omzet.kr3"},
        {"/r/Omzet.kr3", "/r/Omzet.kr3"},
        {"/Rapporten/Maandelijks/Jaar/Omzet.kr3", "/Rapporten/.../Omzet.kr3"},
        {"Eenzeerlangebestandsnaamzonderpad.kr3", "Eenzeerlangebestandsnaamzonderpad.kr3"},
        {"/Eenzeerlangebestandsnaam_in_de_wortel.kr3", "/Eenzeerlangebestandsnaam_in_de_wortel.kr3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortenedHistoryName(QString::fromLatin1(c.full)), QString::fromLatin1(c.shown)) << c.full;
}

TEST_F(WindowFixture, RecentMenuListsSavedFilesShortened)
{
    QDir(folder.path()).mkpath(QStringLiteral("Rapporten/Maandelijks/Jaarlijks"));
    const QString deep = path("Rapporten/Maandelijks/Jaarlijks/Omzet.KR3");
    prompt.files = {deep};
    ASSERT_TRUE(form->SaveReportAs());
    // The newest entry is History1; its text is "&1 " followed by the shortened path.
    QAction *first = form->MenuAction(QStringLiteral("History1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("&1 ") + ShortenedHistoryName(deep));
    EXPECT_TRUE(first->text().contains(QStringLiteral("/.../Omzet.KR3")));
}

TEST(DesignerRegistration, TheReportDialogOpensTheRegisteredWindowModallyOnAnUntitledReport)
{
    test::prepareEngineClasses();
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    // Registers the designer window, so the report dialog's EditReport opens it.
    InstallDesignerWindow();
    QWidget owner;
    TReportDesignerDialog dialog(&owner);
    bool seen = false;
    // The zero timer fires once the modal loop is running, inspects the active modal window and
    // closes it, which lets EditReport return.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TReportDesignerForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(form->CurrentFileName().isEmpty());
        EXPECT_EQ(form->windowTitle(), TReportDesignerForm::StoredCaption);
        form->close();
    });
    // EditReport is expected to return 1 after the designer window is closed.
    EXPECT_EQ(dialog.EditReport(QStringLiteral("Naamloos.kr3"), true), 1);
    EXPECT_TRUE(seen);
    // Once EditReport returns, no modal window remains.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The registration and the prompt are cleared so later tests start without them.
    TReportDesignerDialog::SetDesignerWindow({});
    setUserPrompt(nullptr);
}

} // namespace
} // namespace korvel
