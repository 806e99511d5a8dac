// The query-parameter step before a run: hook, prompts through the prompt
// interface, reopening.

#include "datasetup/queryparameters.h"
#include "datasetup/runtimemessages.h"
#include "datasetup_support.h"

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// Fixture with a Chauffeurs query that has two integer parameters, van and tot. Both are set to 1
// and the query is opened, so it starts with one row. The prompt list names both parameters as
// Dataset.param entries.
class QueryParameters : public DemoDataTest
{
protected:
    void SetUp() override
    {
        DemoDataTest::SetUp();
        m_drivers = addQuery(QStringLiteral("Chauffeurs"),
                             {QStringLiteral("select chf_voornaam from chauffeurs"),
                              QStringLiteral("where chf_id between :van and :tot order by chf_id")});
        for (const char *name : {"van", "tot"}) {
            TParam *p = m_drivers->ParamByName(QString::fromLatin1(name));
            p->SetDataType(ftInteger);
            p->SetValue(1);
        }
        // With van=tot=1 the query holds the single row Henk, which tests read when no reopen
        // happens.
        m_drivers->Open();
        m_module.SetParamPromptList({QStringLiteral("Chauffeurs.van"), QStringLiteral("Chauffeurs.tot")});
    }

    // Runs the step for this module with the default messages and, unless given, an empty hook.
    // The result is true when the run may go on and false when it was cancelled.
    bool prepare(const TKRGetQueryParamsEvent &hook = {})
    {
        return PrepareQueryParameters({&m_module}, DefaultDatasetupMessages(), hook);
    }

    // Reads the query's current rows; this moves its cursor past the last row.
    QStringList names() { return test::columnTexts(m_drivers, QStringLiteral("chf_voornaam")); }

    TQuery *m_drivers = nullptr;
};

// There is one prompt per listed parameter, in list order. Title and text come from the default
// messages, with the dataset or parameter name filled in. The answer " 4 " is accepted with its
// blanks, and ids 2 to 4 are returned after reopening.
TEST_F(QueryParameters, AnswersBecomeValuesAndTheQueryIsReopened)
{
    m_prompt.texts = {QStringLiteral("2"), QStringLiteral(" 4 ")};
    ASSERT_TRUE(prepare());
    ASSERT_EQ(m_prompt.shown.size(), 2);
    EXPECT_EQ(m_prompt.shown[0].title, QStringLiteral("Waarde voor Chauffeurs"));
    EXPECT_EQ(m_prompt.shown[0].text, QStringLiteral("Voer de waarde in voor van :"));
    EXPECT_EQ(m_prompt.shown[1].text, QStringLiteral("Voer de waarde in voor tot :"));
    ASSERT_TRUE(m_drivers->Active());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Gerrit"), QStringLiteral("Anja"), QStringLiteral("Bert")}));
}

TEST_F(QueryParameters, CancellingAPromptCancelsTheRun)
{
    // A nullopt answer is a cancelled prompt. The step returns false, and the query is not
    // reopened, so it still holds Henk.
    m_prompt.texts = {QStringLiteral("3"), std::nullopt};
    EXPECT_FALSE(prepare());
    EXPECT_EQ(m_prompt.shown.size(), 2);
    // Nothing was reopened: the rows are those before the step.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Henk")});
}

// The hook is called once, with the query. Setting cancel ends the step with false before any
// prompt is shown.
TEST_F(QueryParameters, TheHookMayCancelOrAnswerItself)
{
    int asked = 0;
    EXPECT_FALSE(prepare([&](QObject *, TDataSet *ds, bool &cancel) {
        ++asked;
        EXPECT_EQ(ds, m_drivers);
        cancel = true;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_prompt.shown.isEmpty());

    // A parameter the hook set is not asked for; the other one is.
    m_prompt.texts = {QStringLiteral("12")};
    // The hook sets van to 11, so only tot is asked; the answer 12 gives ids 11 and 12.
    ASSERT_TRUE(prepare([&](QObject *, TDataSet *, bool &) { m_drivers->ParamByName(QStringLiteral("van"))->SetValue(11); }));
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_EQ(m_prompt.shown[0].text, QStringLiteral("Voer de waarde in voor tot :"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Sanne"), QStringLiteral("Kees")}));
}

// With an empty prompt list, a parameter changed by the hook still reopens the query, here with
// van=1 and tot=2.
TEST_F(QueryParameters, AHookChangeAloneReopensTheQuery)
{
    m_module.SetParamPromptList({});
    ASSERT_TRUE(prepare([&](QObject *, TDataSet *, bool &) { m_drivers->ParamByName(QStringLiteral("tot"))->SetValue(2); }));
    EXPECT_TRUE(m_prompt.shown.isEmpty());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Henk"), QStringLiteral("Gerrit")}));
}

// The answer drie is not an integer. An error is shown as a prompt of its own and the question is
// asked again, making three prompts; the answer 3 then gives three rows.
TEST_F(QueryParameters, AWrongAnswerIsReportedAndAskedAgain)
{
    m_module.SetParamPromptList({QStringLiteral("Chauffeurs.tot")});
    m_prompt.texts = {QStringLiteral("drie"), QStringLiteral("3")};
    ASSERT_TRUE(prepare());
    ASSERT_EQ(m_prompt.shown.size(), 3);
    EXPECT_EQ(m_prompt.shown[1].text, QStringLiteral("Waarde is foutief voor geselecteerd veld!"));
    EXPECT_EQ(m_prompt.shown[1].icon, UserPrompt::Icon::Error);
    EXPECT_EQ(names().size(), 3);

    // A prompt that keeps giving the same wrong text cannot hold the run.
    m_prompt.shown.clear();
    // With two wrong answers queued, the step ends with false after three prompts: question,
    // error, question.
    m_prompt.texts = {QStringLiteral("x"), QStringLiteral("x")};
    EXPECT_FALSE(prepare());
    EXPECT_EQ(m_prompt.shown.size(), 3);
}

// Entries naming an unknown dataset or parameter, or lacking a dot, produce no prompt, so only
// Chauffeurs.van is asked. Reopening fails on the missing table. That error is shown with the
// query name in its title, the step still returns true, and the query stays closed.
TEST_F(QueryParameters, StaleEntriesAreSkippedAndReopeningErrorsAreShown)
{
    m_module.SetParamPromptList({QStringLiteral("Weg.van"), QStringLiteral("Chauffeurs.onbekend"),
                                 QStringLiteral("zonderpunt"), QStringLiteral("Chauffeurs.van")});
    // The table is gone by the time the query reopens.
    m_drivers->SetSQL({QStringLiteral("select chf_voornaam from bestaat_niet where :van = 1")});
    m_drivers->ParamByName(QStringLiteral("van"))->SetDataType(ftInteger);
    m_prompt.texts = {QStringLiteral("1")};
    EXPECT_TRUE(prepare());
    ASSERT_EQ(m_prompt.shown.size(), 2);
    EXPECT_EQ(m_prompt.shown[1].title, QStringLiteral("Fout bij uitvoering van query Chauffeurs"));
    EXPECT_EQ(m_prompt.shown[1].icon, UserPrompt::Icon::Error);
    EXPECT_FALSE(m_drivers->Active());
}

// Messages are Name=format lines in which %s takes the dataset or parameter name. The lower-case
// and mixed-case keys show that name lookup ignores case.
TEST_F(QueryParameters, MessagesComeFromTheContainersList)
{
    m_module.SetParamPromptList({QStringLiteral("Chauffeurs.van")});
    m_prompt.texts = {QStringLiteral("1")};
    ASSERT_TRUE(PrepareQueryParameters({&m_module},
                                       {QStringLiteral("getqueryparamcaption=Invoer %s"),
                                        QStringLiteral("GetQueryParamPrompt=%s?")}));
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_EQ(m_prompt.shown[0].title, QStringLiteral("Invoer Chauffeurs"));
    EXPECT_EQ(m_prompt.shown[0].text, QStringLiteral("van?"));
}

} // namespace
