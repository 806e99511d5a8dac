// A report with a prompted parameter and a linked detail query, set up only
// through the data-setup dialogs, saved, and run by the program.

#include "data_support.h"

#include "datasetup/queryparameters.h"
#include "datasetup/runtimedatamodule.h"
#include "datasetup/runtimemessages.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/params.h"
#include "report/design/designbands.h"
#include "report/design/designelements.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::DataSetupTest;

namespace {

// This is the path of korvel-rapport inside the folder named by KORVEL_BIN_DIR. If that variable
// is unset, the folder is empty and QDir resolves the file against the current directory.
QString program()
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("korvel-rapport"));
}

} // namespace

// Steps are queued in the order the dialogs open. The first New > Query uses the Klanten edit form
// and its parameter form, the second uses the Ritten pair, and the Datasets dialog's own step runs
// around all four.
TEST_F(DataSetupTest, PromptedParameterAndLinkedDetailRoundTrip)
{
    const QString db = korvel::test::demoDatabasePath();
    // The customers of one kind, the kind asked before printing; the
    // value typed first is what the question offers.
    Expect<TBDEQueryEditForm>([db](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Klanten"),
                  QStringLiteral("select kla_id, kla_naam from klanten\nwhere kla_soort = :soort\norder by kla_id"));
        form.DatabaseCombo()->setCurrentText(db);
        // The Params click opens the parameter form from inside this step, and that form takes the
        // next queued step before OK is clicked here.
        QTest::mouseClick(form.ParamsButton(), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TQueryParamEditForm>([](TQueryParamEditForm &form) {
        // Karakter is the string parameter type, as the parameter-modes test checks against
        // ftString.
        SetParamMode(form, QStringLiteral("soort"), TQueryParamEditForm::FixedValue, QStringLiteral("Karakter"),
                     QStringLiteral("Zorginstelling"));
        SetParamMode(form, QStringLiteral("soort"), TQueryParamEditForm::AskBeforePrint);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // Their rides, through the master's kla_id.
    Expect<TBDEQueryEditForm>([db](TBDEQueryEditForm &form) {
        FillQuery(form, QStringLiteral("Ritten"),
                  QStringLiteral("select rit_id, 'rit-' || rit_id as ritcode from ritten\n"
                                 "where rit_klant = :kla_id and rit_id < 120\norder by rit_id"));
        form.DatabaseCombo()->setCurrentText(db);
        form.MasterCombo()->setCurrentText(QStringLiteral("Klanten"));
        QTest::mouseClick(form.ParamsButton(), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    Expect<TQueryParamEditForm>([](TQueryParamEditForm &form) {
        SetParamMode(form, QStringLiteral("kla_id"), TQueryParamEditForm::FromMaster, QStringLiteral("Integer"));
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    RunDatasets([this](TDBSetupForm &form) {
        ChooseNew(form, QStringLiteral("Query"));
        ChooseNew(form, QStringLiteral("Query"));
        // This is set after both New actions, once Klanten has been created and appears in the
        // combo.
        form.MainCombo()->setCurrentText(QStringLiteral("Klanten"));
    });
    TDataSet *klanten = Module()->FindDataSet(QStringLiteral("Klanten"));
    TDataSet *ritten = Module()->FindDataSet(QStringLiteral("Ritten"));
    ASSERT_NE(klanten, nullptr);
    ASSERT_NE(ritten, nullptr);
    EXPECT_EQ(host->report->DataSet(), klanten);
    // Only the asked parameter is listed, written as dataset name, dot, parameter name. kla_id,
    // which comes from the master, is not listed.
    EXPECT_EQ(Module()->ParamPromptList(), QStringList{QStringLiteral("Klanten.soort")});

    // The layout is not the data setup's business: bands and fields by code.
    TKRDesignBand *detail = host->AddBand(QStringLiteral("Detail"), 30, rbDetail);
    auto *name = new TKRDesignDBText(host.get(), detail);
    name->setObjectName(QStringLiteral("Naam"));
    name->SetDataSet(klanten);
    name->SetDataField(QStringLiteral("kla_naam"));
    name->SetBounds(10, 5, 300, 20);
    // The subdetail band's master is the report, whose dataset is Klanten, and the band is bound
    // to Ritten. The ordering checks at the end depend on this link.
    auto *sub = new TKRDesignSubdetail(host.get(), host->report);
    sub->setObjectName(QStringLiteral("RittenBand"));
    sub->SetMaster(host->report);
    sub->SetDataSet(ritten);
    sub->show();
    sub->SetHeight(30);
    host->report->ArrangeBands();
    auto *code = new TKRDesignDBText(host.get(), sub);
    code->setObjectName(QStringLiteral("Ritcode"));
    code->SetDataSet(ritten);
    code->SetDataField(QStringLiteral("ritcode"));
    code->SetBounds(40, 5, 200, 20);

    // The temporary folder, together with the saved report and the export inside it, is removed
    // when dir goes out of scope at the end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ritten.KR3"));
    // If the save fails, the editor's last save error is printed with the assertion.
    ASSERT_TRUE(host->editor->SaveReport(file)) << host->editor->LastSaveError().toStdString();

    // In the designer's own process the question goes to the prompt.
    host->prompt.texts = {QStringLiteral("Gemeente")};
    // Preparing the parameters shows one prompt for each asked parameter, here only Klanten.soort,
    // and answers it from prompt.texts.
    ASSERT_TRUE(PrepareQueryParameters(host->editor->Datamodules(), DefaultDatasetupMessages()));
    ASSERT_EQ(host->prompt.shown.size(), 1);
    EXPECT_EQ(host->prompt.shown[0].title, QStringLiteral("Waarde voor Klanten"));
    EXPECT_EQ(host->prompt.shown[0].text, QStringLiteral("Voer de waarde in voor soort :"));
    ASSERT_TRUE(klanten->Active()) << "reopened with the answer";
    EXPECT_EQ(klanten->RecordCount(), 2) << "two municipalities";

    // The program asks too; without a window it takes the offered value.
    // (A build folder for the designer tests alone, as the sanitizer run
    // makes, has no program to run.)
    if (!QFile::exists(program()))
        GTEST_SKIP() << "korvel-rapport is not built here: " << program().toStdString();
    // The program writes its text export here, in the same temporary folder.
    const QString out = dir.filePath(QStringLiteral("ritten.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process gets the test's environment without QT_QPA_PLATFORM, so the test process's
    // platform setting is not passed on.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const auto run = korvel::test::runToEnd(program(), {QStringLiteral("--export"), QStringLiteral("txt"), file, out},
                                            env);
    // A non-zero exit fails the test and shows the program's stderr and stdout.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(text.readAll());
    // These rows must be in the export for the offered kind: customer names, and ride codes built
    // as "rit-" followed by rit_id.
    for (const char *expected : {"Isala Ziekenhuis", "Stichting Carinova", "Dialysecentrum Zwolle", "rit-14", "rit-119",
                                 "rit-21", "rit-11", "rit-116"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
    // Rows outside the selection must not be printed.
    for (const char *absent : {"J. de Vries", "Gemeente Ommen", "rit-16", "rit-105"})
        EXPECT_FALSE(printed.contains(QString::fromUtf8(absent))) << absent;
    // Each ride under its own customer.
    EXPECT_LT(printed.indexOf(QStringLiteral("Isala Ziekenhuis")), printed.indexOf(QStringLiteral("rit-14")));
    // A ride must come before the name of the following customer. This fails if all rides were
    // printed after all customers.
    EXPECT_LT(printed.indexOf(QStringLiteral("rit-119")), printed.indexOf(QStringLiteral("Stichting Carinova")));
}
