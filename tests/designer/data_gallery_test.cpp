// Every data-setup dialog once: its caption and Dutch texts, and a picture
// of it (into $KORVEL_SHOTS_DIR when set, for looking at them).

#include "data_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/data/fielddialogs.h"
#include "designer/data/querywizard.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/datasource.h"
#include "platform/data/params.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::DataSetupTest;

namespace {

// Every text a user reads in a dialog.
QStringList textsOf(const QWidget &dialog)
{
    // Collects the caption, button and label texts, group titles, tab titles and combo items of
    // every child widget, hidden ones included; duplicates are kept, since callers only test for
    // containment.
    QStringList out{dialog.windowTitle()};
    for (auto *b : dialog.findChildren<QAbstractButton *>())
        out << b->text();
    for (auto *l : dialog.findChildren<QLabel *>())
        out << l->text();
    for (auto *g : dialog.findChildren<QGroupBox *>())
        out << g->title();
    for (auto *t : dialog.findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
    for (auto *c : dialog.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    return out;
}

} // namespace

class GalleryTest : public DataSetupTest
{
protected:
    // Used only when KORVEL_SHOTS_DIR is unset; it keeps the pictures of a normal run out of the
    // way.
    QTemporaryDir tmp;
    QString folder;
    TQuery *klanten = nullptr;
    TQuery *ritten = nullptr;
    void SetUp() override
    {
        DataSetupTest::SetUp();
        folder = qEnvironmentVariable("KORVEL_SHOTS_DIR", tmp.path());
        QDir().mkpath(folder);
        klanten = new TQuery(Module());
        klanten->setObjectName(QStringLiteral("Klanten"));
        // The :soort parameter gives the parameters dialog something to show and has to be filled
        // before this query can be opened.
        klanten->SetSQLText(QStringLiteral("select * from klanten\nwhere kla_soort = :soort"));
        QueryKind()->CreateDataSource(klanten);
        ritten = new TQuery(Module());
        ritten->setObjectName(QStringLiteral("Ritten"));
        ritten->SetSQLText(QStringLiteral("select * from ritten where rit_klant = :kla_id"));
        // Makes Klanten the report's dataset before any dialog is built.
        host->report->SetDataSet(klanten);
    }
    // Shows the dialog, saves its picture, checks its texts.
    void Shoot(QWidget &dialog, const QString &file, const QStringList &texts)
    {
        dialog.show();
        // Gives the shown dialog time to lay out and paint before its texts are read and its
        // picture is grabbed.
        QTest::qWait(50);
        const QStringList seen = textsOf(dialog);
        for (const QString &t : texts)
            EXPECT_TRUE(seen.contains(t)) << file.toStdString() << ": " << t.toStdString();
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(file))) << file.toStdString();
        dialog.hide();
    }
};

TEST_F(GalleryTest, EveryDialog)
{
    const TDataSetupSettings settings;
    {
        TDBSetupForm form(*host->editor, settings);
        Shoot(form, QStringLiteral("datasets.png"),
              {"Datasets", "Hoofdtabel rapport", "Beschikbaar", "&Nieuw", "Eigenschappen", "Velden", "Verwijder",
               "&Bekijk data"});
    }
    {
        TBDEQueryEditForm form(klanten, settings);
        Shoot(form, QStringLiteral("query.png"),
              {"Query", "&SQL instructie", "&Hoofdtabel", "&Parameters...", "Query Wizard...", "SQL VELD ASSISTENT",
               "OK", "Afbreken"});
        // The query form is closed without accepting it.
        form.reject();
    }
    {
        TQueryParamEditForm form(klanten, Module());
        QStringList texts = {"Parameters", "Waarde:", "Vraag de waarde voor het printen",
                             "Ken de waarde toe uit de hoofdtabel"};
        texts << ParamTypeNames();
        Shoot(form, QStringLiteral("parameters.png"), texts);
    }
    {
        auto *table = new TTable(Module());
        table->setObjectName(QStringLiteral("Tabel1"));
        table->SetTableName(QStringLiteral("ritten"));
        TBDETableEditForm form(table, settings);
        Shoot(form, QStringLiteral("tabel.png"), {"&Hoofdtabel", "&Koppelingsvelden", "&Filter:"});
    }
    {
        TDBSetupFieldlistForm form({QStringLiteral("kla_id"), QStringLiteral("kla_naam")},
                                   {QStringLiteral("rit_id"), QStringLiteral("rit_klant")},
                                   {QStringLiteral("kla_id=rit_klant")});
        Shoot(form, QStringLiteral("koppelingsvelden.png"), {"Hoofdveld", "Detail veld", "Toevoegen", "Herstel"});
    }
    {
        TFieldPropertyForm form(ritten, settings);
        Shoot(form, QStringLiteral("veldeigenschappen.png"),
              {"Veld eigenschappen", "&Toevoegen", "&Verwijder", "&Bewerk", "Voeg &zoektabel in",
               "Voeg &Berekingsveld in"});
    }
    {
        TCalcFieldEditForm form(ritten);
        QStringList texts = {"Geprogrammeerd berekeningsveld"};
        texts << CalcFieldTypeNames();
        Shoot(form, QStringLiteral("berekeningsveld.png"), texts);
    }
    {
        TLookupFieldEditForm form(ritten, Module()->DataSets());
        Shoot(form, QStringLiteral("zoekveld.png"), {"Zoekveld", "Sleutelveld:", "Dataset:", "Zoeksleutel:", "Resultaat:"});
    }
    {
        TFieldSelectForm form({QStringLiteral("rit_id"), QStringLiteral("rit_datum")});
        Shoot(form, QStringLiteral("selecteerveld.png"), {"Selecteer een veld"});
    }
    {
        TkrdQueryWizard wizard;
        // Adds the preview page to the wizard's pages.
        wizard.Pages |= TkrdQueryWizard::qwpPreview;
        wizard.AvailableTables = {QStringLiteral("klanten"), QStringLiteral("ritten")};
        wizard.SQL = {QStringLiteral("SELECT * FROM Ritten q1")};
        // Every table gets the same two fields, whatever name is asked for.
        wizard.OnGetTableFields = [](const QString &, TkrdQueryWizardFields &f) {
            f = {{QStringLiteral("rit_id"), ftInteger, QStringLiteral("rit_id")},
                 {QStringLiteral("rit_datum"), ftDate, QStringLiteral("rit_datum")}};
        };
        TWizQueryEditForm form(wizard);
        const QStringList pages = {"Tabel", "Sorteer volgorde", "Filter", "Bekijk SQL", "Bekijk data"};
        QStringList texts = {"SQL Wizard", "Tabel naam:", "&1. Index Veld:", "&2. Index Veld:", "&3. Index Veld:",
                             "&Oplopend", "&Dalend", "Veld Naam:", "Vergelijking:", "Waarde:", "EN", "OF",
                             "Selecteer de velden die gebruikt worden om de data te sorteren:",
                             "Set a filter if you don't want to use all data records for the report:"};
        texts << pages << QueryWizardComparisons();
        form.show();
        for (int i = 0; i < form.Pages()->count(); ++i) {
            form.Pages()->setCurrentIndex(i);
            // Page 2 is the filter page; field index 1 selects rit_id, as the expected SQL shows,
            // and 100 becomes its value.
            if (i == 2) {
                form.FieldComboBox(1)->setCurrentIndex(1);
                form.ValueEdit(1)->setText(QStringLiteral("100"));
            }
            // Texts are only checked on the first shot: textsOf also reads the widgets of pages
            // not on screen, so one check covers every page, and the later shots only save
            // pictures.
            Shoot(form, QStringLiteral("wizard-%1.png").arg(i + 1), i == 0 ? texts : QStringList{});
        }
        // The statement is built from the wizard's table and filter; "SELECT * FROM Ritten q1"
        // comes back as lower case, with the filter row as a where clause.
        EXPECT_EQ(form.SQLMemo()->toPlainText(), QStringLiteral("select * from ritten q1\nwhere (q1.rit_id = 100)"));
    }
}

// "&Bekijk data" as the user sees it.
TEST_F(GalleryTest, DataView)
{
    // Checks the data view's close button and saves its picture while it is shown.
    Expect<QDialog>([this](QDialog &view) {
        Shoot(view, QStringLiteral("bekijkdata.png"), {"Sluiten"});
        return int(QDialog::Accepted);
    });
    // Fills :soort, the only parameter of Klanten, so the query has a value before the data view
    // opens it.
    klanten->Params()->Items(0)->SetAsString(QStringLiteral("Particulier"));
    RunDatasets([this](TDBSetupForm &form) {
        form.SelectDataSet(klanten);
        QTest::mouseClick(form.ViewButton(), Qt::LeftButton);
    });
}
