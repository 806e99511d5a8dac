// The data module of a report: its two lists follow the datasets, and the
// process-wide list answers whether a name is taken.

#include "datasetup/runtimedatamodule.h"
#include "platform/data/bdedatasets.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace korvel;

namespace {

// Tests cover how a TRuntimeDatamodule keeps two lists in step with renames and deletions of its
// own dataset children: parameter prompt entries of the form "Dataset.param" and expression SQL
// entries of the form "Dataset=sql". They also check how SQL text is stored with coded line breaks
// and how prompted parameters avoid duplicates that differ only in case. The process-wide registry
// behind IsNameTaken, FindDataModule and DataModules is tested too. The last test checks that
// deleting a module destroys its datasets, their fields and its data sources. lines() builds an
// expected QStringList from UTF-8 literals.
QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

TEST(DataModuleLists, FollowRenameAndDeletionOfTheirDatasets)
{
    TRuntimeDatamodule module;
    auto *query = new TQuery(&module);
    query->setObjectName(QStringLiteral("Query1"));
    auto *other = new TQuery(&module);
    other->setObjectName(QStringLiteral("Query10"));
    // "query1.klant" differs only in case, while "Query10" and "Query1x" merely start with
    // "Query1"; together they show that matching uses the whole dataset name and ignores case.
    module.SetParamPromptList(lines({"Query1.datum", "query1.klant", "Query10.datum", "Query1x.datum"}));
    module.SetExpressionSQL(lines({"Query1=select 1", "Query10=select 2"}));

    query->setObjectName(QStringLiteral("Ritten"));
    // Both Query1 entries take the new name whatever their case, while the entries that only share
    // a prefix are left untouched.
    EXPECT_EQ(module.ParamPromptList(), lines({"Ritten.datum", "Ritten.klant", "Query10.datum", "Query1x.datum"}));
    EXPECT_EQ(module.ExpressionSQL(), lines({"Ritten=select 1", "Query10=select 2"}));

    // Deleting a dataset removes every entry that names it from both lists.
    delete other;
    EXPECT_EQ(module.ParamPromptList(), lines({"Ritten.datum", "Ritten.klant", "Query1x.datum"}));
    EXPECT_EQ(module.ExpressionSQL(), lines({"Ritten=select 1"}));
}

TEST(DataModuleLists, ADatasetMovedElsewhereNoLongerSpeaksForTheLists)
{
    TRuntimeDatamodule module;
    QObject elsewhere;
    auto *query = new TQuery(&module);
    query->setObjectName(QStringLiteral("Query1"));
    module.SetParamPromptList(lines({"Query1.datum"}));
    // Once the dataset is reparented away from the module, neither its rename nor its deletion
    // touches the list.
    query->setParent(&elsewhere);
    query->setObjectName(QStringLiteral("Ander"));
    delete query;
    EXPECT_EQ(module.ParamPromptList(), lines({"Query1.datum"}));
}

TEST(DataModuleLists, ChildrenThatAreNoDatasetsLeaveTheListsAlone)
{
    TRuntimeDatamodule module;
    auto *source = new TDataSource(&module);
    // A TDataSource is not a dataset, so renaming or deleting it leaves matching entries in place.
    source->setObjectName(QStringLiteral("Query1"));
    module.SetParamPromptList(lines({"Query1.datum"}));
    source->setObjectName(QStringLiteral("Bron"));
    delete source;
    EXPECT_EQ(module.ParamPromptList(), lines({"Query1.datum"}));
}

TEST(DataModuleLists, ExpressionSqlKeepsLineBreaksAsCodes)
{
    TRuntimeDatamodule module;
    // Both "\r\n" and a bare "\n" are stored as the code "\~n". Reading the text back gives "\n"
    // for each, so "\r\n" does not come back unchanged.
    module.SetExpressionSQLText(QStringLiteral("Q"), QStringLiteral("select *\r\nfrom ritten\nwhere %%1%%"));
    EXPECT_EQ(module.ExpressionSQL(), lines({"Q=select *\\~nfrom ritten\\~nwhere %%1%%"}));
    // Lookup by dataset name ignores case: "q" finds the entry stored under "Q".
    EXPECT_TRUE(module.HasExpressionSQL(QStringLiteral("q")));
    EXPECT_EQ(module.ExpressionSQLText(QStringLiteral("q")), QStringLiteral("select *\nfrom ritten\nwhere %%1%%"));
    // A second entry for the same dataset replaces the first; "=" in the SQL stays.
    module.SetExpressionSQLText(QStringLiteral("q"), QStringLiteral("a = b"));
    // The replacing entry takes the new spelling "q" as its key.
    EXPECT_EQ(module.ExpressionSQL(), lines({"q=a = b"}));
    EXPECT_EQ(module.ExpressionSQLText(QStringLiteral("Q")), QStringLiteral("a = b"));
    EXPECT_FALSE(module.HasExpressionSQL(QStringLiteral("Q2")));
    // Removal also ignores case; here it leaves the list empty.
    module.RemoveExpressionSQL(QStringLiteral("Q"));
    EXPECT_TRUE(module.ExpressionSQL().isEmpty());
}

TEST(DataModuleLists, PromptedParametersAreSetOnceIgnoringCase)
{
    TRuntimeDatamodule module;
    module.SetParamPrompted(QStringLiteral("Query1"), QStringLiteral("datum"), true);
    // The second call differs only in case and adds nothing; the stored entry keeps the first
    // call's spelling, and clearing it with a third spelling still removes it.
    module.SetParamPrompted(QStringLiteral("QUERY1"), QStringLiteral("Datum"), true);
    EXPECT_EQ(module.ParamPromptList(), lines({"Query1.datum"}));
    EXPECT_TRUE(module.IsParamPrompted(QStringLiteral("query1"), QStringLiteral("DATUM")));
    module.SetParamPrompted(QStringLiteral("query1"), QStringLiteral("DATUM"), false);
    EXPECT_TRUE(module.ParamPromptList().isEmpty());
}

TEST(DataModules, NamesTakenByWindowsAndDataModulesIgnoringCase)
{
    // The module has no parent and is deleted by hand, so the test sees both its registration and
    // its removal.
    auto *first = new TRuntimeDatamodule;
    first->setObjectName(QStringLiteral("RuntimeDatamodule"));
    QWidget window;
    // The objectName of an ordinary QWidget also counts as a taken name.
    window.setObjectName(QStringLiteral("ReportPrintForm"));

    EXPECT_TRUE(TRuntimeDatamodule::IsNameTaken(QStringLiteral("runtimedatamodule")));
    // Passing the module itself as the second argument leaves it out of the check, so a module is
    // never blocked by its own name.
    EXPECT_FALSE(TRuntimeDatamodule::IsNameTaken(QStringLiteral("RuntimeDatamodule"), first));
    EXPECT_TRUE(TRuntimeDatamodule::IsNameTaken(QStringLiteral("REPORTPRINTFORM")));
    EXPECT_FALSE(TRuntimeDatamodule::IsNameTaken(QStringLiteral("RuntimeDatamodule1")));
    // An empty name is never reported as taken.
    EXPECT_FALSE(TRuntimeDatamodule::IsNameTaken(QString()));
    EXPECT_EQ(TRuntimeDatamodule::FindDataModule(QStringLiteral("RUNTIMEDATAMODULE")), first);
    EXPECT_TRUE(TRuntimeDatamodule::DataModules().contains(first));

    // Deletion unregisters the module, so both the name check and FindDataModule forget it.
    delete first;
    EXPECT_FALSE(TRuntimeDatamodule::IsNameTaken(QStringLiteral("RuntimeDatamodule")));
    EXPECT_EQ(TRuntimeDatamodule::FindDataModule(QStringLiteral("RuntimeDatamodule")), nullptr);
}

TEST(DataModules, FreeTheirDatasetsFieldsAndSourcesQuietly)
{
    auto *module = new TRuntimeDatamodule;
    auto *query = new TQuery(module);
    query->setObjectName(QStringLiteral("Query1"));
    auto *field = new TStringField(query);
    field->setObjectName(QStringLiteral("Query1naam"));
    // Owned by the module but nested in a dataset made after it.
    auto *late = new TQuery(module);
    auto *lateField = new TStringField(late);
    module->insertComponent(late);
    auto *source = new TDataSource(module);
    source->SetDataSet(query);
    module->SetParamPromptList(lines({"Query1.p"}));
    QPointer<TField> watchField = field;
    QPointer<TDataSource> watchSource = source;
    QPointer<TField> watchLate = lateField;
    // DataSets lists datasets in creation order and includes the late one; FindDataSet matches
    // names ignoring case.
    EXPECT_EQ(module->DataSets(), (QList<TDataSet *>{query, late}));
    EXPECT_EQ(module->FindDataSet(QStringLiteral("QUERY1")), query);
    // The QPointers show that deleting the module also destroyed the field inside each dataset and
    // the data source.
    delete module;
    EXPECT_TRUE(watchField.isNull());
    EXPECT_TRUE(watchSource.isNull());
    EXPECT_TRUE(watchLate.isNull());
}

} // namespace
