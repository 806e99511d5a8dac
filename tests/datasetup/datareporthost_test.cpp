// Datasets found by name for the expression functions, and QUERYPARAM.

#include "datasetup/datareporthost.h"
#include "datasetup/datasetkinds.h"
#include "datasetup_support.h"

#include "engine/engine.h"
#include "expr/evaluator.h"
#include "report/design/designowner.h"
#include "report/design/designreport.h"
#include "platform/component.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// Tests of TKRDataReportHost, which each fixture test installs as the global report host and
// TearDown swaps back out. They cover how FindDataSet searches by name and optional field, and how
// QueryParam returns a parameter's value as text or nullopt. They check that a running report's
// own form and its design owner's known datasets take precedence, and what PageCount reports
// during a run. InstallDataReportHost is checked for which current hosts it replaces. Window is a
// QWidget that is also a Component, so datasets can sit on a form. DemoDataTest supplies addQuery,
// addTable and the recorded prompts.
class Window : public QWidget, public Component
{
public:
    Window() : Component(this) {}
};

class DataReportHost : public DemoDataTest
{
protected:
    void SetUp() override
    {
        DemoDataTest::SetUp();
        // Saving the previous host lets TearDown restore it, so a test's host never carries over
        // into the next test.
        m_previous = ReportHost();
        SetReportHost(&m_host);
    }
    void TearDown() override
    {
        SetReportHost(m_previous);
        DemoDataTest::TearDown();
    }

    TKRDataReportHost m_host;
    TKRReportHost *m_previous = nullptr;
};

TEST_F(DataReportHost, DataModulesNewestFirstThenWindows)
{
    // Two data modules now each hold a dataset named Ritten in a different case, and newer is
    // created after the fixture's.
    TQuery *older = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select rit_id from ritten")});
    older->Open();
    TRuntimeDatamodule newer;
    auto *newest = new TQuery(&newer);
    newest->setObjectName(QStringLiteral("RITTEN"));
    newest->SetSQL({QStringLiteral("select rit_km from ritten")});
    newest->Open();
    Window window;
    auto *klanten = new TTable(&window);
    klanten->setObjectName(QStringLiteral("Klanten"));
    klanten->SetTableName(QStringLiteral("klanten"));

    // A name-only lookup ignores case and picks the newest data module's dataset.
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("ritten")), newest);
    // Given a field, a dataset without that field is skipped: newest selects only rit_km, so older
    // answers for RIT_ID; no dataset has kla_naam, so the result is nullptr.
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("Ritten"), QStringLiteral("RIT_ID")), older);
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("Ritten"), QStringLiteral("kla_naam")), nullptr);
    // No data module holds klanten, so the table on the Component window is found, even though it
    // was never opened.
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("klanten")), klanten);
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("Onbekend")), nullptr);
    EXPECT_EQ(m_host.FindDataSet(QString()), nullptr);
}

TEST_F(DataReportHost, QueryParamThroughTheKindOrTheQueryItself)
{
    TQuery *query = addQuery(QStringLiteral("Ritten"),
                             {QStringLiteral("select count(*) as n from ritten where rit_datum = :datum")});
    TParam *datum = query->ParamByName(QStringLiteral("datum"));
    datum->SetAsDate(QDate(2026, 8, 3));

    // The date comes back as day-month-year with dashes, names are matched ignoring case, and the
    // query has not been opened.
    EXPECT_EQ(m_host.QueryParam(QStringLiteral("ritten"), QStringLiteral("DATUM")), QStringLiteral("03-08-2026"));
    {
        // The result is the same while a query kind exists, as it is without one.
        TKRDesignBDEQueryInterface queries;
        EXPECT_EQ(m_host.QueryParam(QStringLiteral("Ritten"), QStringLiteral("datum")), QStringLiteral("03-08-2026"));
    }
    // An unknown parameter, an unknown dataset, or a table, which has no parameters, all give
    // nullopt rather than an exception.
    EXPECT_EQ(m_host.QueryParam(QStringLiteral("Ritten"), QStringLiteral("klant")), std::nullopt);
    EXPECT_EQ(m_host.QueryParam(QStringLiteral("Weg"), QStringLiteral("datum")), std::nullopt);
    addTable(QStringLiteral("Klanten"), QStringLiteral("klanten"));
    EXPECT_EQ(m_host.QueryParam(QStringLiteral("Klanten"), QStringLiteral("datum")), std::nullopt);

    // The functions reach the data module's datasets through the host.
    query->Open();
    // The evaluator's functions resolve 'Ritten' through the installed host; RECORDCOUNT is 1
    // because count(*) returns a single row.
    TKREvaluator evaluator;
    const TKREvValue value = evaluator.EvaluateOnce(QStringLiteral("QUERYPARAM('Ritten','datum')"));
    ASSERT_EQ(value.kind, rkString) << value.string().toStdString();
    EXPECT_EQ(value.string(), QStringLiteral("03-08-2026"));
    const TKREvValue count = evaluator.EvaluateOnce(QStringLiteral("RECORDCOUNT('Ritten')"));
    ASSERT_EQ(count.kind, rkInteger) << count.string().toStdString();
    EXPECT_EQ(count.intValue, 1);
}

class KnownOwner : public TKRDesignOwner
{
public:
    QList<TDataSet *> known;
    // Hands the report's design owner a fixed list, so it can name datasets outside the form.
    QList<TDataSet *> KnownDataSets() const override { return known; }
};

TEST_F(DataReportHost, ARunningReportsOwnDatasetsComeFirst)
{
    // InstallReportEngine may change the global host, so the data host is set again afterwards.
    InstallReportEngine();
    SetReportHost(&m_host);
    addQuery(QStringLiteral("Ritten"), {QStringLiteral("select 1")});
    addQuery(QStringLiteral("Bekend"), {QStringLiteral("select 1")});

    Window form;
    auto *own = new TQuery(&form);
    own->setObjectName(QStringLiteral("Ritten"));
    TRuntimeDatamodule readers;
    auto *known = new TQuery(&readers);
    known->setObjectName(QStringLiteral("Bekend"));
    KnownOwner owner;
    owner.known = {known};
    auto *report = new TDesignKorvelReport(&form, &form);
    report->SetDesignOwner(&owner);
    report->SetShowProgress(false);
    report->CreateBand(TKRBandType::rbTitle);

    QList<TDataSet *> found;
    // Lookups are taken once, at the first page, while the report is running.
    report->OnStartPage = [&](TCustomKorvelRep *) {
        if (found.isEmpty())
            found << m_host.FindDataSet(QStringLiteral("ritten")) << m_host.FindDataSet(QStringLiteral("BEKEND"));
    };
    const bool generated = report->GeneratePages();
    // The owner is detached before the local objects go out of scope.
    report->SetDesignOwner(nullptr);
    EXPECT_TRUE(generated);
    // Any prompt shown during generation counts as a failure.
    for (const auto &m : m_prompt.shown)
        ADD_FAILURE() << m.text.toStdString();
    // During the run, "ritten" resolves to the form's own query and "BEKEND" to the owner's known
    // dataset, not to the same-named queries in the fixture's module.
    EXPECT_EQ(found, (QList<TDataSet *>{own, known}));
    // Without a running report the newest data module answers.
    EXPECT_EQ(m_host.FindDataSet(QStringLiteral("Bekend")), known);
    // The running-report list is empty again once GeneratePages returns.
    EXPECT_TRUE(RunningReports().isEmpty());
}

TEST_F(DataReportHost, PageCountIsTheTotalCountedBeforeTheRun)
{
    InstallReportEngine();
    SetReportHost(&m_host);
    // With no report running there is no page count.
    EXPECT_EQ(m_host.PageCount(), std::nullopt) << "no report is running";

    Window form;
    auto *report = new TDesignKorvelReport(&form, &form);
    report->SetShowProgress(false);
    report->CreateBand(TKRBandType::rbTitle);
    // Automatic preparation counts the pages before the run, so the single-title-band report
    // already reports 1 at its first page.
    report->SetPrepareAutomatically(true);
    std::optional<int> seen;
    report->OnStartPage = [&](TCustomKorvelRep *) { seen = m_host.PageCount(); };
    EXPECT_TRUE(report->GeneratePages());
    EXPECT_EQ(seen, 1);
}

TEST(DataReportHostInstall, ReplacesOnlyTheEnginesOwnHost)
{
    TKRReportHost *previous = ReportHost();
    TKREngineReportHost engine;
    SetReportHost(&engine);
    // An engine host is replaced by a data host, but a plain TKRReportHost set in its place is
    // kept.
    InstallDataReportHost();
    EXPECT_NE(dynamic_cast<TKRDataReportHost *>(ReportHost()), nullptr);

    TKRReportHost fuller;
    SetReportHost(&fuller);
    InstallDataReportHost();
    EXPECT_EQ(ReportHost(), &fuller);
    // Restores the global host so later tests are unaffected.
    SetReportHost(previous);
}

} // namespace
