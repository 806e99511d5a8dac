// Which pages the report wizard shows for each kind of report, in both
// directions, and what leaving it does to the report.

#include "wizard_support.h"

#include "datasetup/runtimedatamodule.h"
#include "designer/window/designerform.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "engine_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::WizardTest;

namespace {

// How a case supplies its dataset: None leaves the dataset page at "(geen)", Chosen picks row 1 of
// the dataset list, and Given hands the fixture's plaatsen to the wizard when it is made, which
// drops the dataset page from the path.
enum class Data { None, Chosen, Given };

struct FlowCase
{
    TKRWizardReportType type;
    Data data;
    QList<int> pages; // forwards, from the type page to the last
};

// Gives each report type a short name for the trace label; any type not listed here, such as
// Empty, falls through to "empty".
const char *nameOf(TKRWizardReportType t)
{
    switch (t) {
    case TKRWizardReportType::List: return "list";
    case TKRWizardReportType::Form: return "form";
    case TKRWizardReportType::Single: return "single";
    case TKRWizardReportType::Columns: return "columns";
    case TKRWizardReportType::Labels: return "labels";
    default: return "empty";
    }
}

std::string label(const FlowCase &c)
{
    // Indexed by the Data value, so the three strings must stay in the order of the enum.
    static const char *data[] = {"no dataset", "dataset", "dataset from OnNewReport"};
    return std::string(nameOf(c.type)) + " / " + data[int(c.data)];
}

} // namespace

TEST_F(WizardTest, PagesForEveryReportTypeForwardsAndBackwards)
{
    using T = TKRWizardReportType;
    // Page numbers match the gallery test's notebook pages: 0 type, 1 dataset, 2 fields, 3 bands,
    // 4 to 6 the label pages, 7 options, 8 fonts and lines, 9 finish. Without a dataset, pages 2
    // and 8 drop out. Given drops page 1, Single skips the bands page 3, and Labels takes 4, 5 and
    // 6 in place of 3 and 7.
    const FlowCase cases[] = {
        {T::List, Data::None, {0, 1, 3, 7, 9}},
        {T::List, Data::Chosen, {0, 1, 2, 3, 7, 8, 9}},
        {T::List, Data::Given, {0, 2, 3, 7, 8, 9}},
        {T::Form, Data::None, {0, 1, 3, 7, 9}},
        {T::Form, Data::Chosen, {0, 1, 2, 3, 7, 8, 9}},
        {T::Form, Data::Given, {0, 2, 3, 7, 8, 9}},
        {T::Columns, Data::None, {0, 1, 3, 7, 9}},
        {T::Columns, Data::Chosen, {0, 1, 2, 3, 7, 8, 9}},
        {T::Columns, Data::Given, {0, 2, 3, 7, 8, 9}},
        {T::Single, Data::None, {0, 1, 7, 9}},
        {T::Single, Data::Chosen, {0, 1, 2, 7, 8, 9}},
        {T::Single, Data::Given, {0, 2, 7, 8, 9}},
        {T::Labels, Data::None, {0, 1, 4, 5, 6, 9}},
        {T::Labels, Data::Chosen, {0, 1, 2, 4, 5, 6, 8, 9}},
        {T::Labels, Data::Given, {0, 2, 4, 5, 6, 8, 9}},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(label(c));
        // A fresh wizard for each case; a null dataset leaves the choice to the dataset page.
        auto wizard = Wizard(c.data == Data::Given ? plaatsen : nullptr);
        wizard->TypeButton(c.type)->setChecked(true);
        // The buttons as the user sees them on each page.
        auto check = [&](int page, bool last) {
            EXPECT_EQ(wizard->CurrentPage(), page);
            EXPECT_EQ(wizard->PreviousButton()->isVisibleTo(wizard.get()), page >= 1) << "page " << page;
            EXPECT_EQ(wizard->NextButton()->isVisibleTo(wizard.get()), !last) << "page " << page;
            EXPECT_EQ(wizard->FinishButton()->isEnabled(), last) << "page " << page;
        };
        QList<int> forwards{wizard->CurrentPage()};
        check(0, false);
        // The cap of 12 steps stops the loop if Next never hides, so a wrong flow fails the
        // comparison instead of hanging.
        while (wizard->NextButton()->isVisibleTo(wizard.get()) && forwards.size() < 12) {
            // Row 0 is "(geen)", so row 1 selects a real dataset; the choice is made before Next,
            // which picks the following pages from it.
            if (wizard->CurrentPage() == wpDataset && c.data == Data::Chosen)
                wizard->DatasetList()->setCurrentRow(1);
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            forwards << wizard->CurrentPage();
            check(forwards.last(), forwards.last() == wpFinish);
        }
        EXPECT_EQ(forwards, c.pages);
        // Previous must retrace the same pages; prepending makes this list read forwards, so it
        // compares against the same expected list.
        QList<int> backwards{wizard->CurrentPage()};
        while (wizard->PreviousButton()->isVisibleTo(wizard.get()) && backwards.size() < 12) {
            QTest::mouseClick(wizard->PreviousButton(), Qt::LeftButton);
            backwards.prepend(wizard->CurrentPage());
            // On the way back no page is last, so Next must show again and Finish must stay
            // disabled.
            check(backwards.first(), false);
        }
        EXPECT_EQ(backwards, c.pages);
        // Closes this case's dialog before the next case builds another wizard.
        wizard->reject();
    }
}

TEST_F(WizardTest, NewEmptyReportEndsTheWizardAtOnce)
{
    auto wizard = Wizard();
    EXPECT_TRUE(wizard->TypeButton(TKRWizardReportType::Empty)->isChecked()) << "the first choice";
    // With Empty checked on the type page, Next accepts the dialog at once without generating, so
    // the report keeps no bands.
    QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->Generations(), 0);
    EXPECT_TRUE(Report()->findChildren<TKRCustomBand *>().isEmpty());
}

TEST_F(WizardTest, ChangedDatasetKeepsOnlyTheUsedFieldsItHas)
{
    // A second dataset in the designer's data module; it shares only the plt_naam column with the
    // dataset in row 1.
    auto *other = new TQuery(host->designer->Datamodule());
    other->setObjectName(QStringLiteral("Straten"));
    other->SetSQLText(QStringLiteral("select str_id, str_naam, 'x' as plt_naam from straten"));
    other->Open();
    auto wizard = Wizard();
    wizard->TypeButton(TKRWizardReportType::List)->setChecked(true);
    wizard->Next();
    wizard->DatasetList()->setCurrentRow(1);
    wizard->Next();
    ASSERT_EQ(wizard->CurrentPage(), wpDatafields);
    EXPECT_EQ(wizard->AvailableList()->count(), 3);
    // Two fields are moved to the used list before the dataset is switched.
    wizard->UseFields({QStringLiteral("plt_id"), QStringLiteral("plt_naam")});
    wizard->Previous();
    // Row 2 is the new dataset; back on the fields page only the used field it also has, plt_naam,
    // stays, and its other columns are listed as available without plt_naam a second time.
    wizard->DatasetList()->setCurrentRow(2);
    wizard->Next();
    ASSERT_EQ(wizard->UsedList()->count(), 1);
    EXPECT_EQ(wizard->UsedList()->item(0)->text(), QStringLiteral("plt_naam"));
    QStringList available;
    for (int i = 0; i < wizard->AvailableList()->count(); ++i)
        available << wizard->AvailableList()->item(i)->text();
    EXPECT_EQ(available, QStringList({QStringLiteral("str_id"), QStringLiteral("str_naam")}));
    wizard->reject();
}

TEST_F(WizardTest, CancelAfterTheLastPageLeavesTheEmptyReportUnmodified)
{
    // Snapshot of the page's native values, to compare after Cancel.
    const QList<double> pageBefore = Report()->Page()->NativeValues();
    auto wizard = Wizard();
    wizard->TypeButton(TKRWizardReportType::Labels)->setChecked(true);
    // The wizard generates the report on arriving at the last page, so the bands exist before
    // Cancel is clicked.
    while (wizard->NextButton()->isVisibleTo(wizard.get()))
        wizard->Next();
    ASSERT_EQ(wizard->Generations(), 1);
    ASSERT_NE(Band(QStringLiteral("LabelBand")), nullptr) << "generated on arrival";
    // Set by hand so the test can see that Cancel also clears the modified flag.
    host->designer->SetModified(true);
    // Cancel must undo everything the generation set: bands, page values, columns, label settings
    // and the report's dataset.
    QTest::mouseClick(wizard->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_TRUE(Report()->findChildren<TKRCustomBand *>().isEmpty());
    EXPECT_FALSE(host->designer->Modified());
    EXPECT_EQ(Report()->Page()->NativeValues(), pageBefore);
    EXPECT_EQ(Report()->Page()->Columns(), 1);
    EXPECT_EQ(Report()->LabelSettings()->LabelCount(), 0);
    EXPECT_EQ(Report()->DataSet(), nullptr);
}

TEST_F(WizardTest, GoingBackAndGeneratingAgainLeavesNoBandsOfTheFirstRun)
{
    auto wizard = Wizard();
    wizard->TypeButton(TKRWizardReportType::List)->setChecked(true);
    // The first run, with the default band choices, generates a title band.
    while (wizard->NextButton()->isVisibleTo(wizard.get()))
        wizard->Next();
    ASSERT_NE(Band(QStringLiteral("Titleband")), nullptr);
    // Back on the bands page, unchecking Titel and going forwards generates a second time, and
    // that run must first remove the bands of the first.
    while (wizard->CurrentPage() != wpBands)
        wizard->Previous();
    wizard->BandCheck(QStringLiteral("Titel"))->setChecked(false);
    while (wizard->NextButton()->isVisibleTo(wizard.get()))
        wizard->Next();
    EXPECT_EQ(wizard->Generations(), 2);
    EXPECT_EQ(Band(QStringLiteral("Titleband")), nullptr);
    EXPECT_EQ(Report()->findChildren<TKRCustomBand *>().size(), 3) << "detail, page header, column header";
    wizard->reject();
}

// The designer window's New runs the wizard: Klaar leaves a modified
// report, Afbreken an empty one that needs no saving.
TEST(WizardInTheWindow, NewRunsTheWizardAndOnlyKlaarMarksTheReportModified)
{
    test::prepareEngineClasses();
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    QTemporaryDir folder;
    // One pass clicks Klaar and one clicks Afbreken, each on a fresh form.
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "Klaar" : "Afbreken");
        TReportDesignerForm form(nullptr, folder.path());
        form.show();
        int wizards = 0;
        // Modal dialogs shown while this runner is set come to this function, which drives the
        // wizard and returns the dialog's result.
        SetDialogRunner([&](QDialog *d) {
            auto *wizard = qobject_cast<TKRDesignReportExpert *>(d);
            EXPECT_NE(wizard, nullptr) << d->metaObject()->className();
            if (!wizard)
                return int(QDialog::Rejected);
            ++wizards;
            wizard->TypeButton(TKRWizardReportType::List)->setChecked(true);
            while (wizard->NextButton()->isVisibleTo(wizard))
                wizard->Next();
            // By the last page the list report is already generated: title, page header, column
            // header and detail, four bands, before either button is clicked.
            EXPECT_EQ(form.KRepDesigner1->KReport()->findChildren<TKRCustomBand *>().size(), 4);
            QTest::mouseClick(finish ? wizard->FinishButton() : wizard->CancelButton(), Qt::LeftButton);
            return wizard->result();
        });
        ASSERT_TRUE(form.NewReport());
        // Cleared so that later dialogs are no longer routed to this function.
        SetDialogRunner({});
        EXPECT_EQ(wizards, 1);
        EXPECT_EQ(form.KRepDesigner1->Modified(), finish);
        EXPECT_EQ(form.KRepDesigner1->KReport()->findChildren<TKRCustomBand *>().isEmpty(), !finish);
        // Neither outcome leaves an undo step.
        EXPECT_FALSE(form.KRepDesigner1->CanUndo());
        // Cleared so that closing the form finds no modified report.
        form.KRepDesigner1->SetModified(false);
        form.close();
    }
    setUserPrompt(nullptr);
}

TEST(WizardInTheWindow, DatasetFromOnNewReportSkipsTheDatasetPage)
{
    test::prepareEngineClasses();
    RecordingPrompt prompt;
    setUserPrompt(&prompt);
    QTemporaryDir folder;
    TReportDesignerForm form(nullptr, folder.path());
    form.show();
    // The program's own dataset, not one of the report's data module.
    TQuery own;
    TQuery *given = &own;
    // The designer calls this handler on New; the dataset it sets reaches the wizard, as in the
    // Given cases of the table.
    form.KRepDesigner1->OnNewReport = [given](QWidget *, QObject *designer, int, bool &) {
        qobject_cast<TKRepDesigner *>(designer)->NewReportDataset = given;
    };
    QList<int> pages;
    SetDialogRunner([&](QDialog *d) {
        auto *wizard = qobject_cast<TKRDesignReportExpert *>(d);
        if (!wizard)
            return int(QDialog::Rejected);
        wizard->TypeButton(TKRWizardReportType::Single)->setChecked(true);
        // Page 0 is recorded before the first step.
        pages << wizard->CurrentPage();
        while (wizard->NextButton()->isVisibleTo(wizard)) {
            wizard->Next();
            pages << wizard->CurrentPage();
        }
        // Rejected, since only the path of pages matters here.
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(form.NewReport());
    SetDialogRunner({});
    // The same path as the Single / Given row of the table.
    EXPECT_EQ(pages, QList<int>({0, 2, 7, 8, 9}));
    EXPECT_FALSE(given->objectName().isEmpty()) << "a dataset without a name gets one";
    form.close();
    setUserPrompt(nullptr);
}

TEST_F(WizardTest, DatasetPageButtonsEditTheReportsDatasets)
{
    // Built with these arguments, the wizard disables the new and delete dataset buttons.
    auto locked = std::make_unique<TKRDesignReportExpert>(host->designer, nullptr, false, true);
    EXPECT_FALSE(locked->NewDatasetButton()->isEnabled());
    EXPECT_FALSE(locked->DeleteDatasetButton()->isEnabled());
    locked->reject();

    auto wizard = Wizard();
    // "(geen)" plus the one dataset of the data module.
    ASSERT_EQ(wizard->DatasetList()->count(), 2);
    EXPECT_EQ(wizard->DatasetList()->item(0)->text(), QStringLiteral("(geen)"));
    // "&Nieuw" and "Eigenschappen" open the Datasets dialog over the report.
    QStringList shown;
    // Records the class name of each dialog opened, and rejects it.
    SetDialogRunner([&](QDialog *d) {
        shown << QString::fromLatin1(d->metaObject()->className());
        return int(QDialog::Rejected);
    });
    wizard->NewDatasetButton()->click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("korvel::TDBSetupForm")});
    // "&Verwijder" asks first.
    wizard->DatasetList()->setCurrentRow(1);
    // The prompt answers No first, so the delete leaves both rows; the answer Yes then removes the
    // dataset.
    host->prompt.answers = {UserPrompt::Answer::No};
    wizard->DeleteDatasetButton()->click();
    EXPECT_EQ(wizard->DatasetList()->count(), 2);
    host->prompt.answers = {UserPrompt::Answer::Yes};
    wizard->DeleteDatasetButton()->click();
    EXPECT_EQ(wizard->DatasetList()->count(), 1);
    EXPECT_TRUE(host->designer->DataSets().isEmpty());
    // The dataset plaatsen pointed at has been deleted, so the fixture's pointer is cleared.
    plaatsen = nullptr;
    wizard->reject();
}

// The application's dataset for a new report comes without a name, a data
// source or the captions the application gives its fields; the report and
// the wizard need all three.
TEST_F(WizardTest, DatasetFromOnNewReportGetsANameASourceAndItsCaptions)
{
    // A runtime data module owns the dataset; counting its data source children shows whether New
    // adds one per report.
    TRuntimeDatamodule holder;
    auto *given = new TQuery(&holder);
    given->SetSQLText(QStringLiteral("select plt_id, plt_naam from plaatsen where plt_id <= 2"));
    given->Open();
    TKRepDesigner *designer = host->designer;
    // Entries read "field=caption": only plt_naam gets a caption, and plt_id keeps its name as its
    // label.
    designer->SetFieldDisplayLabels({QStringLiteral("plt_naam=Plaatsnaam")});
    designer->OnNewReport = [given](QWidget *, QObject *d, int, bool &) {
        qobject_cast<TKRepDesigner *>(d)->NewReportDataset = given;
    };
    // Two runs: the second New must keep the name Tabel1 and reuse the single data source instead
    // of adding another.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(designer->NewReport());
        EXPECT_EQ(given->objectName(), QStringLiteral("Tabel1"));
        const QList<TDataSource *> sources = holder.findChildren<TDataSource *>();
        ASSERT_EQ(sources.size(), 1) << "run " << run << ": one data source, not one per new report";
        EXPECT_EQ(sources[0]->DataSet(), given);
        EXPECT_EQ(given->FieldByName(QStringLiteral("plt_naam"))->DisplayLabel(), QStringLiteral("Plaatsnaam"));
        EXPECT_EQ(given->FieldByName(QStringLiteral("plt_id"))->DisplayLabel(), QStringLiteral("plt_id"));
    }
    // Cleared so that later tests get no dataset from New.
    designer->OnNewReport = {};
}
