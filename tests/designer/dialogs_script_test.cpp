// The script editor: pages per component, sections written on OK, and the
// expression builder inserting at the selection without the clipboard.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/scripteditor.h"
#include "report/design/designreport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;
using test::DialogDriver;

class ScriptEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name Detail1 matches the section headers in the script below, which is how the
        // band's pages get their text.
        band = host.AddBand(QStringLiteral("Detail1"), 60);
        // The script is a flat list of lines: a "[Component.Event]" header followed by its body
        // lines. The Other section belongs to no page of Detail1, so it must come through every
        // edit unchanged.
        host.report->SetScript({QStringLiteral("[Detail1.BeforePrint]"), QStringLiteral("A := 1;"),
                                QStringLiteral("[Detail1.AfterPrint]"), QStringLiteral("B := 2;"),
                                QStringLiteral("[Other.BeforePrint]"), QStringLiteral("C := 3;")});
    }
    // Each event page's text box is found by its object name, the event name plus "Memo":
    // "BeforePrint" gives "BeforePrintMemo". findChild gives null when no such page exists.
    static QPlainTextEdit *memo(TPropertyDialog *d, const char *event)
    {
        return d->findChild<QPlainTextEdit *>(QString::fromLatin1(event) + QStringLiteral("Memo"));
    }

    // Members are built in declaration order, so the session exists before the host is made and is
    // destroyed after it.
    test::EngineSession session;
    DesignerHost host{false};
    // The driver answers each dialog that EditScript opens, and the expression builder; a dialog
    // with no planned step is cancelled.
    DialogDriver driver;
    TKRDesignBand *band = nullptr;
};

TEST_F(ScriptEditor, PagesPerComponent)
{
    struct Case
    {
        QObject *component;
        QStringList pages;
    };
    // A band gets two event pages and the report five, and the tab order is checked as well as the
    // captions.
    const Case cases[] = {
        {band, {QStringLiteral("Voor printen"), QStringLiteral("Na printen")}},
        {host.report,
         {QStringLiteral("Voor printen"), QStringLiteral("Na printen"), QStringLiteral("Na bekijken"),
          QStringLiteral("Op startpagina"), QStringLiteral("Op laatste pagina")}},
    };
    for (const Case &c : cases) {
        // Each case builds its own editor with default dialog settings.
        std::unique_ptr<TPropertyDialog> d = CreateScriptEditor(*host.editor, &host, c.component, {});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Script"));
        auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            shown << tabs->tabText(i);
        EXPECT_EQ(shown, c.pages);
    }
    // The BeforePrint page starts with the body of the [Detail1.BeforePrint] section only, not
    // with Other's section of the same event.
    std::unique_ptr<TPropertyDialog> d = CreateScriptEditor(*host.editor, &host, band, {});
    EXPECT_EQ(memo(d.get(), "BeforePrint")->toPlainText(), QStringLiteral("A := 1;"));
}

TEST_F(ScriptEditor, EmptiedPageRemovesItsSection)
{
    // Clearing AfterPrint and pressing OK must drop both its header and its body, leaving the
    // other two sections in their order.
    driver.Then(true, [](TPropertyDialog *d) { memo(d, "AfterPrint")->clear(); });
    EXPECT_TRUE(EditScript(*host.editor, &host, band, {}));
    EXPECT_EQ(host.report->Script(),
              QStringList({QStringLiteral("[Detail1.BeforePrint]"), QStringLiteral("A := 1;"),
                           QStringLiteral("[Other.BeforePrint]"), QStringLiteral("C := 3;")}));
    // A changed script goes with a true result from EditScript and with the editor marked
    // modified.
    EXPECT_TRUE(host.editor->Modified());
}

TEST_F(ScriptEditor, ChangedPageMovesToTheEnd)
{
    // A changed section leaves its place and is appended with one list entry per text line: "A :=
    // 5;\nD := 6;" becomes two entries after the header.
    driver.Then(true, [](TPropertyDialog *d) { memo(d, "BeforePrint")->setPlainText(QStringLiteral("A := 5;\nD := 6;")); });
    EXPECT_TRUE(EditScript(*host.editor, &host, band, {}));
    EXPECT_EQ(host.report->Script(),
              QStringList({QStringLiteral("[Detail1.AfterPrint]"), QStringLiteral("B := 2;"),
                           QStringLiteral("[Other.BeforePrint]"), QStringLiteral("C := 3;"),
                           QStringLiteral("[Detail1.BeforePrint]"), QStringLiteral("A := 5;"),
                           QStringLiteral("D := 6;")}));
}

TEST_F(ScriptEditor, OkWithoutChangesAndCancelKeepTheScript)
{
    const QStringList before = host.report->Script();
    driver.Then(true);
    // OK with nothing changed returns false; Cancel after clearing a page also returns false and
    // writes nothing, so the script and the modified flag stay as they were.
    EXPECT_FALSE(EditScript(*host.editor, &host, band, {}));
    driver.Then(false, [](TPropertyDialog *d) { memo(d, "BeforePrint")->clear(); });
    EXPECT_FALSE(EditScript(*host.editor, &host, band, {}));
    EXPECT_EQ(host.report->Script(), before);
    EXPECT_FALSE(host.editor->Modified());
}

TEST_F(ScriptEditor, UnnamedBandGetsAName)
{
    // With an empty name, OK with script text gives the band a name starting with BAND, and that
    // name is used in the new section header.
    auto *unnamed = host.AddBand(QString(), 40);
    driver.Then(true, [](TPropertyDialog *d) { memo(d, "BeforePrint")->setPlainText(QStringLiteral("Z := 1;")); });
    EXPECT_TRUE(EditScript(*host.editor, &host, unnamed, {}));
    EXPECT_TRUE(unnamed->objectName().startsWith(QStringLiteral("BAND")));
    EXPECT_TRUE(host.report->Script().contains(QLatin1Char('[') + unnamed->objectName() + QStringLiteral(".BeforePrint]")));
}

// The builder opens on the selected text and its result replaces it; the
// user's clipboard is never touched, and Cancel leaves the text as it was.
TEST_F(ScriptEditor, InsertExpressionLeavesTheClipboard)
{
    // Known text on the system clipboard shows whether the builder's insert went through it.
    QGuiApplication::clipboard()->setText(QStringLiteral("van de gebruiker"));
    std::unique_ptr<TPropertyDialog> d = CreateScriptEditor(*host.editor, &host, band, {});
    QPlainTextEdit *m = memo(d.get(), "BeforePrint");
    m->setPlainText(QStringLiteral("X := OUD + 1;"));
    QTextCursor cursor = m->textCursor();
    // Selecting positions 5 to 8 of "X := OUD + 1;" selects "OUD".
    cursor.setPosition(5);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    m->setTextCursor(cursor);

    // With nullopt the builder acts as cancelled: the text stays, but the builder was still opened
    // on the selected "OUD".
    driver.expression = std::nullopt;
    d->findChild<QPushButton *>(QStringLiteral("BeforePrintInsertButton"))->click();
    EXPECT_EQ(m->toPlainText(), QStringLiteral("X := OUD + 1;"));
    ASSERT_EQ(driver.builderInputs.size(), 1);
    EXPECT_EQ(driver.builderInputs[0], QStringLiteral("OUD"));

    // This time the builder answers NIEUW, which replaces the selected OUD.
    driver.expression = QStringLiteral("NIEUW");
    d->findChild<QPushButton *>(QStringLiteral("BeforePrintInsertButton"))->click();
    EXPECT_EQ(m->toPlainText(), QStringLiteral("X := NIEUW + 1;"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("van de gebruiker"));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

TEST_F(ScriptEditor, ReadOnlyWhenTheUserMayNotEditScripts)
{
    TDialogSettings s;
    // With script editing turned off the page still shows the existing script but can't be edited,
    // while Cancel stays usable to close the dialog.
    s.ScriptEditByUser = false;
    std::unique_ptr<TPropertyDialog> d = CreateScriptEditor(*host.editor, &host, band, s);
    EXPECT_FALSE(memo(d.get(), "BeforePrint")->isEnabled());
    EXPECT_EQ(memo(d.get(), "BeforePrint")->toPlainText(), QStringLiteral("A := 1;"));
    EXPECT_TRUE(d->CancelButton()->isEnabled());
}

} // namespace
} // namespace korvel
