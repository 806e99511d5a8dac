// Every dialog with its caption; a language file that replaces texts by
// section; with DIALOG_GALLERY set to a folder each dialog is saved there as
// a picture to look at.
#include "designer_support.h"
#include "dialogs_support.h"
#include "engine_support.h"

#include "designer/dialogs/blockform.h"
#include "designer/dialogs/optionsdialog.h"
#include "designer/dialogs/propertydialogs.h"
#include "designer/dialogs/scripteditor.h"
#include "report/design/designreport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::DesignerHost;

// Fixture with one detail band of height 100 and a label on it. The template helpers add further
// elements and bands to the same host.
class Gallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        band = host.AddBand(QStringLiteral("Detail1"), 100);
        label = host.AddLabel(band, QStringLiteral("Label1"), QRect(0, 0, 80, 20));
    }
    template <class T> QWidget *element(const QString &name)
    {
        // Placed at x 100, beside the label at x 0 rather than on top of it.
        auto *e = new T(&host, band);
        e->setObjectName(name);
        e->setGeometry(100, 0, 60, 20);
        return e;
    }
    template <class T> QWidget *bandOf(const QString &name)
    {
        // Created on the report and only given a name, since just its dialog is built from it.
        auto *b = new T(&host, host.report);
        b->setObjectName(name);
        return b;
    }

    // Shows the dialog and, when asked for, saves its picture.
    void look(QDialog *dialog, const QString &file)
    {
        // Sized to its contents, then shown and waited for until the window system exposes it. The
        // 50 ms wait lets pending events run before any picture is taken.
        dialog->adjustSize();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(50);
        // Without DIALOG_GALLERY nothing is written. With it, the folder is created when missing
        // and the dialog is saved as a PNG named after its file entry.
        const QString folder = qEnvironmentVariable("DIALOG_GALLERY");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(dialog->grab().save(QDir(folder).filePath(file + QStringLiteral(".png"))));
        }
        // Hidden again, so the next dialog is shown by itself.
        dialog->hide();
    }

    test::EngineSession session;
    DesignerHost host{false};
    TKRDesignBand *band = nullptr;
    TKRDesignLabel *label = nullptr;
};

TEST_F(Gallery, EveryDialogWithItsCaption)
{
    struct Shown
    {
        QWidget *element;
        const char *caption;
        const char *file;
    };
    // Each row gives the element whose properties dialog is built, the caption expected, and a
    // file name whose number keeps the pictures in dialog order. Loop and strings bands share the
    // plain band's caption and get lettered numbers after it.
    const Shown elementDialogs[] = {
        {host.report, "Rapport Instellingen", "01-rapport"},
        {element<TKRDesignDBText>(QStringLiteral("Veld1")), "Dataveld", "02-dataveld"},
        {element<TKRDesignShape>(QStringLiteral("Vorm1")), "Vorm", "03-vorm"},
        {element<TKRDesignExpr>(QStringLiteral("Expr1")), "Expressie veld", "04-expressie"},
        {bandOf<TKRDesignChildBand>(QStringLiteral("Relatie1")), "Relatieband", "05-relatieband"},
        {bandOf<TKRDesignGroup>(QStringLiteral("Groep1")), "Groepsband", "06-groepsband"},
        {bandOf<TKRDesignSubdetail>(QStringLiteral("Sub1")), "Subdetailband", "07-subdetailband"},
        {element<TKRDesignRichtext>(QStringLiteral("Rich1")), "Richtext", "08-richtext"},
        {element<TKRDesignDBRichtext>(QStringLiteral("DBRich1")), "Richtext data veld", "09-richtext-dataveld"},
        {element<TKRDesignSysdata>(QStringLiteral("Sys1")), "Systeemveld", "10-systeemveld"},
        {element<TKRDesignImage>(QStringLiteral("Figuur1")), "Figuur", "11-figuur"},
        {element<TKRDesignDBImage>(QStringLiteral("DBFiguur1")), "Figuur uit database", "12-figuur-database"},
        {label, "Label", "13-label"},
        {element<TKRDesignMemo>(QStringLiteral("Memo1")), "Memo", "14-memo"},
        {band, "Band", "15-band"},
        {bandOf<TKRDesignLoopband>(QStringLiteral("Loop1")), "Band", "15b-loopband"},
        {bandOf<TKRDesignStringsband>(QStringLiteral("Strings1")), "Band", "15c-stringsband"},
        {element<TKRDesignGrid>(QStringLiteral("Raster1")), "Raster", "16-raster"},
        {element<TKRDesignCheckbox>(QStringLiteral("Check1")), "Checkbox", "17-checkbox"},
        {element<TKRDesignTeeChart>(QStringLiteral("Grafiek1")), "Grafiek", "18-grafiek"},
    };
    for (const Shown &s : elementDialogs) {
        SCOPED_TRACE(s.file);
        // The dialog is only created and never run, so nothing is written back to the element.
        std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, s.element, {});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(s.caption));
        // OK and Cancel carry the same texts in every properties dialog.
        EXPECT_EQ(d->OkButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(d->CancelButton()->text(), QStringLiteral("Afbreken"));
        look(d.get(), QString::fromLatin1(s.file));
    }

    // The frame and element options dialogs take no element, only the selection, so the label is
    // selected first and alone.
    host.editor->SetSelection(true, label);
    struct Other
    {
        std::function<std::unique_ptr<TPropertyDialog>()> make;
        const char *caption;
        const char *file;
    };
    // One value map entry with a tab between its two parts and one strings band item, so those two
    // list dialogs have something to show.
    QStringList map{QStringLiteral("Ja\t1")};
    QStringList items{QStringLiteral("een")};
    TDesignerOptions options;
    // The dialogs are built through factories, so each one is made only when its row runs, in
    // table order.
    const Other others[] = {
        {[&] { return CreateFrameDialog(*host.editor, &host, {}); }, "Kader", "20-kader"},
        {[&] { return CreateElementOptionsDialog(*host.editor, &host, {}); }, "Instellingen", "21-element-instellingen"},
        {[&] { return CreateScriptEditor(*host.editor, &host, band, {}); }, "Script", "22-script-band"},
        {[&] { return CreateScriptEditor(*host.editor, &host, host.report, {}); }, "Script", "23-script-rapport"},
        {[&] { return CreateValueMapDialog(&host, &map, {}); }, "Map displayed value to stored value", "24-waardekoppeling"},
        {[&] { return CreateStringbandItemsDialog(&host, &items, {}); }, "Stringband Items", "25-stringband-items"},
        {[&] { return CreateOptionsDialog(&host, &options, {}); }, "Instellingen", "26-ontwerper-instellingen"},
        {[&] {
             // False adds a second label to the selection, which the several-elements dialog
             // needs. This row comes last, so the earlier dialogs see only the first label.
             host.editor->SetSelection(false, host.AddLabel(band, QStringLiteral("Label9"), QRect(0, 40, 80, 20)));
             return CreateSeveralElementsDialog(*host.editor, &host, {});
         },
         "Dataveld", "27-meerdere-elementen"},
    };
    for (const Other &o : others) {
        SCOPED_TRACE(o.file);
        // Each factory's dialog is checked for its caption and then shown.
        std::unique_ptr<TPropertyDialog> d = o.make();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(o.caption));
        look(d.get(), QString::fromLatin1(o.file));
    }
}

// Dutch texts of the dialogs as the designer shows them.
TEST_F(Gallery, DutchTextsOfTheLabelAndBandDialogs)
{
    struct Text
    {
        QWidget *element;
        const char *object;
        const char *text;
    };
    // Each row pairs an element with the object name of a button and the Dutch text that button
    // should show. Label rows open the label dialog and band rows the band dialog.
    const Text texts[] = {
        {label, "AutoSizeCheckBox", "Automatisch wijdte instellen"},
        {label, "AutoStretchCheckBox", "Automatisch hoogte instellen"},
        {label, "WordWrapCheckBox", "Automatisch afbreken woord"},
        {label, "TransparentCheckBox", "Transparant"},
        {label, "FontButton", "&Letterype..."},
        {band, "NotOnFirstPageCheckBox", "Niet op de eerste pagina"},
        {band, "EvenCheckBox", "Enkel bij even paginanummers"},
        {band, "OddCheckBox", "Enkel bij oneven paginanummers"},
        {band, "AlignToBottomCheckBox", "Onderaan de pagina"},
        {band, "ForceNewPageCheckBox", "Forceer nieuwe pagina"},
        {band, "ForceNewColumnCheckBox", "Forceer nieuwe kolom"},
        {band, "NotOnLastPageCheckBox", "Niet op de laatste pagina"},
        {band, "FrameTopCheckBox", "Boven"},
    };
    for (const Text &t : texts) {
        // A new dialog is built for every row and dropped at the end of that pass.
        std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, t.element, {});
        auto *button = d->findChild<QAbstractButton *>(QString::fromLatin1(t.object));
        ASSERT_TRUE(button) << t.object;
        EXPECT_EQ(button->text(), QString::fromUtf8(t.text)) << t.object;
    }
    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, band, {});
    // The band dialog's kind list, read entry by entry.
    auto *kinds = d->findChild<QComboBox *>(QStringLiteral("TypeComboBox"));
    QStringList shown;
    for (int i = 0; i < kinds->count(); ++i)
        shown << kinds->itemText(i);
    // This order also gives the indices used by the band replacement tests: 3 is Detail, 6 is
    // Samenvatting and 8 is Loop Band.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Titel"), QStringLiteral("Pagina Koptekst"), QStringLiteral("Kolom Koptekst"),
                                  QStringLiteral("Detail"), QStringLiteral("Groep Koptekst"), QStringLiteral("Groep Voettekst"),
                                  QStringLiteral("Samenvatting"), QStringLiteral("Pagina Voettekst"), QStringLiteral("Loop Band"),
                                  QStringLiteral("Strings Band")}));
    // A detail band opens with Detail as the current entry.
    EXPECT_EQ(kinds->currentIndex(), 3);
}

// A language file replaces captions, hints and list entries by section, and
// a section only changes its own dialog.
TEST_F(Gallery, LanguageFileReplacesTextsBySection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("engels.lng"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    // Sections are named after a form. Keys are an object name followed by Caption, Hint or ItemN,
    // where ItemN sets the list entry at index N minus 1. The label section also names OKButton.
    // The options section names no buttons and only two units.
    f.write("[LabelPropertyForm]\n"
            "LabelPropertyForm.Caption=Label properties\n"
            "TransparentCheckBox.Caption=Transparent\n"
            "TransparentCheckBox.Hint=No background\n"
            "AlignmentComboBox.Item1=Left\n"
            "AlignmentComboBox.Item2=Right\n"
            "AlignmentComboBox.Item3=Centre\n"
            "OKButton.Caption=Fine\n"
            "\n"
            "[OptionsForm]\n"
            "OptionsForm.Caption=Options\n"
            "RulerCheckBox.Caption=Show ruler\n"
            "UnitsComboBox.Item1=Millimetres\n"
            "UnitsComboBox.Item2=Inches\n"
            "GridGroupBox.Caption=Snap to grid:\n"
            "GridXEditLabel.Caption=Grid &X:\n");
    f.close();
    // Only the language file is set. Passing these settings is what makes a dialog read the file.
    TDialogSettings s;
    s.LanguageFile = file;
    // Centred alignment lets the test show that replacing list entries keeps the current index, 2.
    label->SetAlignment(taCenter);

    std::unique_ptr<TPropertyDialog> d = CreatePropertyDialog(*host.editor, &host, label, s);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Label properties"));
    auto *transparent = d->findChild<QCheckBox *>(QStringLiteral("TransparentCheckBox"));
    EXPECT_EQ(transparent->text(), QStringLiteral("Transparent"));
    EXPECT_EQ(transparent->toolTip(), QStringLiteral("No background"));
    auto *align = d->findChild<QComboBox *>(QStringLiteral("AlignmentComboBox"));
    EXPECT_EQ(align->itemText(2), QStringLiteral("Centre"));
    // The current entry still points at the replaced third text.
    EXPECT_EQ(align->currentIndex(), 2);
    EXPECT_EQ(d->OkButton()->text(), QStringLiteral("Fine"));
    // Cancel has no entry in the file and keeps its Dutch text.
    EXPECT_EQ(d->CancelButton()->text(), QStringLiteral("Afbreken"));
    // The texts only: OK without a change still keeps the report.
    const QByteArray before = host.editor->SaveReportBytes();
    // Only texts change, so OK without touching anything returns false and keeps the saved bytes.
    test::DialogDriver driver;
    driver.Then(true);
    EXPECT_FALSE(EditElementProperties(*host.editor, &host, label, s));
    EXPECT_EQ(host.editor->SaveReportBytes(), before);

    TDesignerOptions options;
    d = CreateOptionsDialog(&host, &options, s);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(d->findChild<QCheckBox *>(QStringLiteral("RulerCheckBox"))->text(), QStringLiteral("Show ruler"));
    // Units item 1 became Millimetres, while the third entry has no key in the file and stays
    // Dutch.
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("UnitsComboBox"))->itemText(0), QStringLiteral("Millimetres"));
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("UnitsComboBox"))->itemText(2), QStringLiteral("Karakters"));
    EXPECT_EQ(d->findChild<QGroupBox *>(QStringLiteral("GridGroupBox"))->title(), QStringLiteral("Snap to grid:"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("GridXEditLabel"))->text(), QStringLiteral("Grid &X:"));
    // The options dialog keeps OK, since the OKButton entry lies in the label section only.
    EXPECT_EQ(d->findChild<QAbstractButton *>(QStringLiteral("Button3"))->text(), QStringLiteral("OK"));

    // Another dialog keeps its Dutch texts.
    d = CreatePropertyDialog(*host.editor, &host, band, s);
    // The band dialog's caption and frame box keep their Dutch texts although the same settings
    // are passed.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Band"));
    EXPECT_EQ(d->findChild<QCheckBox *>(QStringLiteral("FrameTopCheckBox"))->text(), QStringLiteral("Boven"));

    // A missing file changes nothing.
    s.LanguageFile = dir.filePath(QStringLiteral("bestaat-niet.lng"));
    // The label dialog falls back to its Dutch caption.
    d = CreatePropertyDialog(*host.editor, &host, label, s);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Label"));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Every text a dialog shows: buttons, labels, group titles, tab and list entries.
QStringList shownTexts(QWidget *dialog)
{
    // Collects text by widget kind, and the first cast that matches wins, so each widget counts
    // once. Tab widgets and combo boxes give one text per tab or entry.
    QStringList texts;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    // Actions add their texts as well, such as the menu entries of the richtext dialog.
    for (QAction *a : dialog->findChildren<QAction *>())
        texts << a->text();
    return texts;
}

struct TextsCase
{
    const char *dialog;
    std::vector<const char *> texts;
};

// Each row names a dialog and texts that must appear among its shownTexts. Only a subset is
// listed, so texts that are not listed never fail the test.
const TextsCase textsCases[] = {
    {"report", {"Pagina", "&Rapport", "Papier formaat", "Orientatie", "Staand", "Liggend", "Marges", "Boven", "Onder",
                "Links", "Rechts", "Kolommen", "Kolom spaties", "Aantal kolommen", "Label settings",
                "Eerste te printen label", "Aantal te printen labels", "Vragen voor het printen", "Rapport titel",
                "Report description", "Wijdte", "Lengte", "mm"}},
    {"dbtext", {"Onderdruk printen van herhaalde waarden", "Opnieuw printen op nieuwe pagina", "Bij nieuwe groep afdrukken",
                "Onderdruk het afdrukken van 0 waarden", "Getoond formaat", "Automatisch instellen wijdte",
                "Map field values ...", "&Lettertype...", "&Kleur..."}},
    {"shape", {"Type", "Borstel", "Pen", "Wijdte", "Round edges factor", "vol", "geen", "volle lijn", "standaard"}},
    {"expr", {"Expressie", "...", "Automatsch wijdte bepalen", "Automatisch hoogte bepalen", "Reset na printen", "Eigenaar",
              "Formaat", "Rotatie", "(GEEN)"}},
    {"child", {"Raamwerk", "Enkel bij even paginanummers", "Niet op de eerste pagina", "Enkel bij oneven paginanummers",
               "Onderaan de pagina", "Gebruik nieuwe pagina", "Gebruik nieuwe kolom", "Eigenaar", "Koppel met band",
               "Enkel afdrukken indien volgende waar is"}},
    {"group", {"Onderaan de pagina", "Forceer nieuwe pagina", "Forceer nieuwe kolom", "Herafdruk op nieuwe pagina",
               "Eigenaar:", "Expressie", "Voet Band", "Koppel aan band"}},
    {"subdetail", {"Voor de eigenaar-detailband", "Print kop/voet zelf als dataset leeg is", "Dataset:", "Kop Band",
                   "Voet Band", "Eigenaar"}},
    {"sysdata", {"Type", "Tekst", "&Kleur"}},
    {"image", {"&File:", "...", "&Stretch picture", "&Centreer figuur", "A&utosize report element to fit picture"}},
    {"dbimage", {"&Figuur automatisch uitrekken", "&Centreer figuur", "geen", "Boven", "Onder", "Links", "Rechts"}},
    {"memo", {"Expressie...", "Verwijder lijn indien leeg", "Automatsch wijdte instellen", "Automatisch hoogte bepalen"}},
    {"grid", {"Kolommen", "Regels", "Transparant"}},
    {"checkbox", {"Expressie", "Checkmark stijl:", "Kruis", "Haak", "Checkmark afstand vanaf rand:"}},
    {"loopband", {"Onderaan de pagina", "Forceer nieuwe pagina", "Forceer nieuwe kolom", "Before master", "Eigenaar",
                  "Number of prints", "Koppel aan band", "Enkel printen als aan het volgende wordt voldaan:", "&Type"}},
    {"stringsband", {"Voor de eigenaar-detailband", "Edit band string items ..."}},
    {"richtext", {"Voeg expressie toe...", "Verwijder lijn indien leeg", "Automatisch hoogte bepalen", "&Nieuw",
                  "&Open...", "&Bewaar", "Bewaar &Als...", "&Afdrukken", "E&inde", "&Ongedaan", "Kni&p", "&Kopieer",
                  "&Plakken", "&Lettertype..."}},
    {"options", {"geen &wijziging", "geen &aanpassing", "geen &verplaatsing", "geen &grootte wijzigen",
                 "geen &verwijderingen", "hou de positie relatief met het onderste van de band",
                 "bepaal automatisch de hoogte", "Naam:", "Hint", "Positie", "Boven", "Links", "Wijdte", "Hoogte"}},
    {"frame", {"&Bovenaan", "&Onderaan", "&Links", "&Rechts", "&Wijdte", "&Kleur..."}},
    {"designer", {"Lijnen", "Vol", "Onderbroken", "Punten", "MM", "Inches", "Karakters", "Raster maat &X:",
                  "Raster maat &Y:", "Automatisch elementen schikken op raster:", "Keyboard grid maat X:",
                  "Keyboard grid maat Y:", "&Kleur..."}},
};

class DialogTexts : public ::testing::TestWithParam<TextsCase>
{
protected:
    test::EngineSession session;
    DesignerHost host{false};
};

TEST_P(DialogTexts, AreTheDutchOnes)
{
    const TextsCase &c = GetParam();
    // Every case gets its own band and label. The label serves the options and frame dialogs
    // through the selection.
    TKRDesignBand *band = host.AddBand(QStringLiteral("Detail1"), 100);
    TKRDesignLabel *label = host.AddLabel(band, QStringLiteral("Label1"), QRect(0, 0, 80, 20));
    const QString which = QString::fromLatin1(c.dialog);
    // The dialog is only built here and never run.
    auto make = [&](QWidget *w) { return CreatePropertyDialog(*host.editor, &host, w, {}); };
    // Both helpers only give a name. Elements are made on the band and bands on the report.
    auto onBand = [&](QWidget *w) {
        w->setObjectName(QStringLiteral("Element1"));
        return w;
    };
    auto ofReport = [&](QWidget *w) {
        w->setObjectName(QStringLiteral("Band2"));
        return w;
    };
    std::unique_ptr<TPropertyDialog> d;
    TDesignerOptions options;
    // The dialog key picks what to build. A key that matches no branch leaves d empty and stops
    // the test at the assertion after the chain.
    if (which == "report")
        d = make(host.report);
    else if (which == "dbtext")
        d = make(onBand(new TKRDesignDBText(&host, band)));
    else if (which == "shape")
        d = make(onBand(new TKRDesignShape(&host, band)));
    else if (which == "expr")
        d = make(onBand(new TKRDesignExpr(&host, band)));
    else if (which == "child")
        d = make(ofReport(new TKRDesignChildBand(&host, host.report)));
    else if (which == "group")
        d = make(ofReport(new TKRDesignGroup(&host, host.report)));
    else if (which == "subdetail")
        d = make(ofReport(new TKRDesignSubdetail(&host, host.report)));
    else if (which == "sysdata")
        d = make(onBand(new TKRDesignSysdata(&host, band)));
    else if (which == "image")
        d = make(onBand(new TKRDesignImage(&host, band)));
    else if (which == "dbimage")
        d = make(onBand(new TKRDesignDBImage(&host, band)));
    else if (which == "memo")
        d = make(onBand(new TKRDesignMemo(&host, band)));
    else if (which == "grid")
        d = make(onBand(new TKRDesignGrid(&host, band)));
    else if (which == "checkbox")
        d = make(onBand(new TKRDesignCheckbox(&host, band)));
    else if (which == "loopband")
        d = make(ofReport(new TKRDesignLoopband(&host, host.report)));
    else if (which == "stringsband")
        d = make(ofReport(new TKRDesignStringsband(&host, host.report)));
    else if (which == "richtext")
        d = make(onBand(new TKRDesignRichtext(&host, band)));
    else if (which == "options") {
        // The element options and frame dialogs work on the selection, so the label is selected
        // alone first.
        host.editor->SetSelection(true, label);
        d = CreateElementOptionsDialog(*host.editor, &host, {});
    } else if (which == "frame") {
        host.editor->SetSelection(true, label);
        d = CreateFrameDialog(*host.editor, &host, {});
    } else if (which == "designer")
        d = CreateOptionsDialog(&host, &options, {});
    ASSERT_TRUE(d);
    // All texts are gathered once, and each expected text is looked up in them.
    const QStringList shown = shownTexts(d.get());
    // Each expected text is checked on its own, so every missing one is reported with its own
    // message.
    for (const char *text : c.texts)
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}

// The dialog key becomes the test name, so keys must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTexts, ::testing::ValuesIn(textsCases),
                         [](const ::testing::TestParamInfo<TextsCase> &info) { return std::string(info.param.dialog); });

} // namespace
} // namespace korvel
