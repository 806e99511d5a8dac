// Every page of the report wizard and of both expression builders shown on
// screen; with WIZARD_GALLERY set to a folder each is saved there as a
// picture to look at.

#include "wizard_support.h"

#include "designer/wizards/expressionbuilder.h"
#include "expr/environment.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

using namespace korvel;
using korvel::test::WizardTest;

namespace {

// Waits until the window is exposed and 30 ms more so it has painted, then saves a PNG only when
// WIZARD_GALLERY names a folder, creating the folder if it is missing.
void look(QWidget *window, const QString &file)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(30);
    const QString folder = qEnvironmentVariable("WIZARD_GALLERY");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(file + QStringLiteral(".png"))));
    }
}

} // namespace

TEST_F(WizardTest, GalleryOfTheWizardPages)
{
    host->designer->SetKReport(Report());
    auto wizard = Wizard();
    wizard->resize(640, 420);
    // Object names of the notebook pages indexed by page number, so the check below ties each page
    // constant to its notebook page.
    const QStringList pageNames = {QStringLiteral("Reporttype"),      QStringLiteral("DatasetSelection"),
                                   QStringLiteral("Datafields"),      QStringLiteral("Bands"),
                                   QStringLiteral("Labelselect"),     QStringLiteral("Papier"),
                                   QStringLiteral("Label formaat"),   QStringLiteral("Speciale opties"),
                                   QStringLiteral("Fonts and lines"), QStringLiteral("Finish")};
    // A list on Plaatsen shows the field and option pages, labels the label pages.
    QStringList seen;
    for (TKRWizardReportType type : {TKRWizardReportType::List, TKRWizardReportType::Labels}) {
        wizard->TypeButton(type)->setChecked(true);
        // The second pass starts on the finish page of the first, so it walks back to the type
        // page.
        while (wizard->CurrentPage() != wpReportType)
            wizard->Previous();
        for (;;) {
            const int page = wizard->CurrentPage();
            // Each page gets what the later pages need: a dataset, two used fields (only while the
            // used list is still empty, on the first pass), and a label maker and format.
            if (page == wpDataset)
                wizard->DatasetList()->setCurrentRow(1);
            if (page == wpDatafields && wizard->UsedList()->count() == 0)
                wizard->UseFields({QStringLiteral("plt_naam"), QStringLiteral("plt_postcode")});
            if (page == wpLabelSelect) {
                wizard->ChooseMaker(1);
                wizard->ChooseFormat(1);
            }
            const QString name = wizard->Notebook()->currentWidget()->objectName();
            EXPECT_EQ(name, pageNames.value(page));
            // A page already pictured on the list pass is not saved again on the labels pass.
            if (!seen.contains(name)) {
                seen << name;
                // Spaces in page names become underscores in the file name.
                look(wizard.get(), QStringLiteral("wizard-%1-%2").arg(page).arg(QString(name).replace(' ', '_')));
            }
            if (!wizard->NextButton()->isVisibleTo(wizard.get()))
                break;
            wizard->Next();
        }
    }
    // The list pass shows pages 0 to 3 and 7 to 9 and the labels pass adds 4 to 6, so together
    // they show all 10.
    EXPECT_EQ(seen.size(), 10) << seen.join(QStringLiteral(", ")).toStdString();
    wizard->reject();
}

TEST_F(WizardTest, GalleryOfBothBuilders)
{
    // One entry, Btw, gives the engine builder's variable page something to list.
    TKREvEnvironment local;
    local.AddEntry(QStringLiteral("Btw"), QStringLiteral("1.21"));
    TKRExpressionBuilder engine(host.get(), &local);
    TKRDExpressionBuilder designer(host->designer);
    // Both builders are driven through the same base class calls.
    for (TKRExpressionBuilder *b : {static_cast<TKRExpressionBuilder *>(&engine),
                                    static_cast<TKRExpressionBuilder *>(&designer)}) {
        const QString who = b == &engine ? QStringLiteral("engine") : QStringLiteral("designer");
        // A half-typed expression, so the main page shows text.
        b->Edit()->setPlainText(QStringLiteral("Plaatsen.plt_naam + ' ' + "));
        look(b, who + QStringLiteral("-builder-1-main"));
        b->ShowFieldPage();
        look(b, who + QStringLiteral("-builder-2-fields"));
        b->ShowFunctionPage();
        // COPY must be found in the function list before the test continues to its arguments page.
        ASSERT_TRUE(b->SelectFunction(QStringLiteral("COPY")));
        look(b, who + QStringLiteral("-builder-3-functions"));
        b->ContinueWithFunction();
        look(b, who + QStringLiteral("-builder-4-arguments"));
        // Leaves the arguments page so the next page starts from the main view.
        b->CancelPage();
        // Only the engine builder, which was given the environment, is asked for its variable
        // page.
        if (b == &engine) {
            b->ShowVariablePage();
            look(b, who + QStringLiteral("-builder-5-variables"));
        }
        b->hide();
    }
}
