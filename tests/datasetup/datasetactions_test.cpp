// Renaming and opening datasets from the data-setup dialogs.

#include "datasetup/datasetactions.h"
#include "datasetup/runtimemessages.h"
#include "datasetup_support.h"

#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// A dataset whose statement fails with something other than a database error.
class BrokenDataSet : public TDataSet
{
public:
    using TDataSet::TDataSet;

protected:
    // Tests the dataset actions behind the data-setup dialogs, with the fixture recording every
    // prompt. RenameDataSet checks a new name, reports a refusal with one message and moves
    // expression SQL and prompt entries to the new name. DeleteDataSet refuses the main dataset,
    // asks before removing any other, then removes that dataset's data sources and prompt entries.
    // OpenDataSet reports database errors and other exceptions through prompts. BrokenDataSet
    // throws a std::runtime_error from InternalExecute, so the path for exceptions that are not
    // database errors can be checked.
    void InternalExecute(TResult &, bool) override { throw std::runtime_error("stuurprogramma weg"); }
};

TEST_F(DemoDataTest, RenamingFromTheDialogs)
{
    const QStringList messages = DefaultDatasetupMessages();
    // Query1 and Tabel1 occupy the first default names, so an empty input moves on to the next
    // free number.
    addQuery(QStringLiteral("Query1"), {});
    addTable(QStringLiteral("Tabel1"), QStringLiteral("klanten"));
    TQuery *query = addQuery(QStringLiteral("Ritten"), {});
    TTable *table = addTable(QStringLiteral("Klanten"), QStringLiteral("klanten"));

    // Rows run in order on the same objects, so each expected name depends on earlier rows. Blank
    // input, even whitespace, gives a default name. Lowercase "rittenperdag" is accepted against
    // the dataset's own name. Refused are a name taken by another dataset in any case, spaces, a
    // leading digit and a hyphen; a leading underscore is accepted.
    struct Case { TDataSet *dataSet; const char *input; bool ok; const char *name; } cases[] = {
        {query, "", true, "Query2"},
        {query, "   ", true, "Query2"},
        {table, "", true, "Tabel2"},
        {query, "  RittenPerDag ", true, "RittenPerDag"},
        {query, "rittenperdag", true, "rittenperdag"},
        {query, "Query1", false, "rittenperdag"},
        {query, "QUERY1", false, "rittenperdag"},
        {query, "Ritten per dag", false, "rittenperdag"},
        {query, "1Ritten", false, "rittenperdag"},
        {query, "Ritten-2026", false, "rittenperdag"},
        {table, "_Klanten2", true, "_Klanten2"},
    };
    for (const Case &c : cases) {
        // Clearing the recorded prompts first means the count covers only this call.
        m_prompt.shown.clear();
        EXPECT_EQ(RenameDataSet(c.dataSet, QString::fromUtf8(c.input), messages), c.ok) << c.input;
        EXPECT_EQ(c.dataSet->objectName(), QString::fromUtf8(c.name)) << c.input;
        if (c.ok) {
            EXPECT_TRUE(m_prompt.shown.isEmpty()) << c.input;
        } else {
            ASSERT_EQ(m_prompt.shown.size(), 1) << c.input;
            // The refusal message carries the trimmed input.
            EXPECT_EQ(m_prompt.shown[0].text,
                      QStringLiteral("Fout: Kan niet hernoemen naar %1 !").arg(QString::fromUtf8(c.input).trimmed()));
        }
    }
}

TEST_F(DemoDataTest, RenamingCarriesTheSqlMasterTextAlong)
{
    TQuery *query = addQuery(QStringLiteral("Query1"), {QStringLiteral("select %%1%%")});
    m_module.SetExpressionSQL({QStringLiteral("Query1=select %%1%%")});
    m_module.SetParamPromptList({QStringLiteral("Query1.p")});
    // A rename moves both the expression SQL entry and the prompt entry to the new name.
    ASSERT_TRUE(RenameDataSet(query, QStringLiteral("Ritten"), DefaultDatasetupMessages()));
    EXPECT_EQ(m_module.ExpressionSQL(), QStringList{QStringLiteral("Ritten=select %%1%%")});
    EXPECT_EQ(m_module.ParamPromptList(), QStringList{QStringLiteral("Ritten.p")});
}

TEST_F(DemoDataTest, DeletingRefusesTheMainDatasetAndAsksForOthers)
{
    const QStringList messages = DefaultDatasetupMessages();
    TQuery *main = addQuery(QStringLiteral("Hoofd"), {});
    QPointer<TQuery> other = addQuery(QStringLiteral("Ritten"), {});
    auto *source = new TDataSource(&m_module);
    source->SetDataSet(other);
    QPointer<TDataSource> watchSource = source;
    auto *mainSource = new TDataSource(&m_module);
    mainSource->SetDataSet(main);
    m_module.SetParamPromptList({QStringLiteral("Ritten.datum"), QStringLiteral("Hoofd.datum")});

    // Passing the main dataset as the one to delete is refused with a single message and no
    // question.
    EXPECT_FALSE(DeleteDataSet(main, main, messages));
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_EQ(m_prompt.shown[0].text,
              QStringLiteral("De hoofdtabel kan niet verwijderd, selecteer eerst een nieuwe hoofdtabel."));

    m_prompt.shown.clear();
    // The prepared answer No keeps the dataset after the confirmation question.
    m_prompt.answers = {UserPrompt::Answer::No};
    EXPECT_FALSE(DeleteDataSet(other, main, messages));
    EXPECT_FALSE(other.isNull());
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_TRUE(m_prompt.shown[0].text.startsWith(QStringLiteral("Indien u deze tabel verwijderd")));

    m_prompt.answers = {UserPrompt::Answer::Yes};
    // With Yes, the dataset and its data source are destroyed, the main dataset's source is kept,
    // and only the deleted dataset's prompt entry is removed.
    EXPECT_TRUE(DeleteDataSet(other, main, messages));
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(watchSource.isNull());
    EXPECT_EQ(mainSource->DataSet(), main);
    EXPECT_EQ(m_module.ParamPromptList(), QStringList{QStringLiteral("Hoofd.datum")});
}

TEST_F(DemoDataTest, OpeningFromTheDialogsShowsTheDatabaseError)
{
    TQuery *good = addQuery(QStringLiteral("Goed"), {QStringLiteral("select * from plaatsen")});
    TQuery *bad = addQuery(QStringLiteral("Fout"), {QStringLiteral("select * from bestaat_niet")});
    EXPECT_TRUE(OpenDataSet(good, DefaultDatasetupMessages()));
    EXPECT_TRUE(good->Active());
    EXPECT_TRUE(m_prompt.shown.isEmpty());

    // Failing SQL returns false and leaves the query inactive, with one error-icon prompt whose
    // text includes the missing table's name.
    EXPECT_FALSE(OpenDataSet(bad, DefaultDatasetupMessages()));
    EXPECT_FALSE(bad->Active());
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_TRUE(m_prompt.shown[0].text.contains(QStringLiteral("bestaat_niet"))) << m_prompt.shown[0].text.toStdString();
    EXPECT_EQ(m_prompt.shown[0].icon, UserPrompt::Icon::Error);

    m_prompt.shown.clear();
    BrokenDataSet broken(&m_module);
    // An exception that is not a database error produces two prompts: first the exception's own
    // text, then a fixed message.
    EXPECT_FALSE(OpenDataSet(&broken, DefaultDatasetupMessages()));
    ASSERT_EQ(m_prompt.shown.size(), 2);
    EXPECT_EQ(m_prompt.shown[0].text, QStringLiteral("stuurprogramma weg"));
    EXPECT_EQ(m_prompt.shown[1].text, QStringLiteral("Fout bij activeren query"));
}

} // namespace
