// Dataset kinds: the global list, class registration, creating datasets and
// data sources, describing, default names, editing with naming, parameters.

#include "datasetup/datasetkinds.h"
#include "datasetup_support.h"

#include "platform/classregistry.h"
#include "platform/component.h"
#include "platform/formatsettings.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// A designer stand-in: records what the kind asked of it and plays the
// editor dialog with a prepared action.
class FakeEditor : public TKRDatasetEditor
{
public:
    // Tests the two dataset kinds, TKRDesignBDETableInterface and TKRDesignBDEQueryInterface. Each
    // kind joins the global Kinds list while alive and registers its dataset classes. Tests also
    // cover published property defaults, creation only through a TKRDatasetEditor set as runtime
    // editor, and data-source creation and naming. Further tests cover descriptions for lists,
    // default names, editing with automatic naming and prompt renaming, and query parameters.
    // FakeEditor counts EditDataSet calls and returns whatever its replaceable edit function
    // decides; Modified counts notifications.
    std::function<bool(TDataSet *)> edit = [](TDataSet *) { return true; };
    int edits = 0;
    int modified = 0;
    bool EditDataSet(TkrbaseDatasetInterface &, Component *, TDataSet *dataSet, bool) override
    {
        ++edits;
        return edit(dataSet);
    }
    void Modified() override { ++modified; }
};

TEST(DatasetKinds, JoinTheGlobalListWhileTheyLiveAndRegisterTheirClasses)
{
    // Unregistering first proves that it is constructing the kinds that registers the classes.
    ClassRegistry::instance().unregisterClass(QStringLiteral("TTable"));
    ClassRegistry::instance().unregisterClass(QStringLiteral("TQuery"));
    {
        TKRDesignBDETableInterface tables;
        TKRDesignBDEQueryInterface queries;
        // Kinds lists the live kinds in construction order.
        EXPECT_EQ(TkrbaseDatasetInterface::Kinds(),
                  (QList<TkrbaseDatasetInterface *>{&tables, &queries}));
        EXPECT_TRUE(ClassRegistry::instance().isRegistered(QStringLiteral("TTable")));
        EXPECT_TRUE(ClassRegistry::instance().isRegistered(QStringLiteral("TQuery")));
        EXPECT_TRUE(ClassRegistry::instance().isRegistered(QStringLiteral("TDataSource")));
        TTable table;
        TQuery query;
        // KindOf maps a dataset to the kind that handles its class.
        EXPECT_EQ(TkrbaseDatasetInterface::KindOf(&table), &tables);
        EXPECT_EQ(TkrbaseDatasetInterface::KindOf(&query), &queries);
    }
    // Leaving the scope removes both kinds from the global list.
    EXPECT_TRUE(TkrbaseDatasetInterface::Kinds().isEmpty());
    // Files naming the classes stay readable after the kinds are gone.
    EXPECT_TRUE(ClassRegistry::instance().isRegistered(QStringLiteral("TQuery")));
}

TEST(DatasetKinds, PublishedDefaults)
{
    TKRDesignBDETableInterface tables;
    TKRDesignBDEQueryInterface queries;
    // value is the live property; declared is the default text from the meta-object: quoted for
    // strings, False for booleans, empty when the default string is empty.
    struct Case { QObject *kind; const char *property; QVariant value; QString declared; } cases[] = {
        {&tables, "MenuTitle", QStringLiteral("Table"), QStringLiteral("'Table'")},
        {&tables, "ReadOnly", false, QStringLiteral("False")},
        {&tables, "DefaultDatabaseOnly", false, QStringLiteral("False")},
        {&tables, "DatabaseName", QString(), QString()},
        {&queries, "MenuTitle", QStringLiteral("Query"), QStringLiteral("'Query'")},
        {&queries, "RequestLive", false, QStringLiteral("False")},
        {&queries, "UniDirectional", false, QStringLiteral("False")},
        {&queries, "SessionName", QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.kind->property(c.property), c.value) << c.property;
        EXPECT_EQ(declaredDefaultText(c.kind->metaObject(), c.property), c.declared) << c.property;
    }
}

TEST_F(DemoDataTest, CreatingADatasetNeedsADesigner)
{
    TKRDesignBDEQueryInterface queries;
    try {
        // With no runtime editor, creation throws EDatasetKindError with this message and adds
        // nothing to the module; EditDataSetNamed throws the same way.
        queries.CreateDataSet(&m_module);
        ADD_FAILURE() << "created without a designer";
    } catch (const EDatasetKindError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("RuntimeEditor not assigned!"));
    }
    EXPECT_TRUE(m_module.DataSets().isEmpty());
    EXPECT_THROW(queries.EditDataSetNamed(&m_module, addQuery(QStringLiteral("Q"), {}), false), EDatasetKindError);
}

TEST_F(DemoDataTest, NewDatasetsTakeTheKindsSettings)
{
    FakeEditor editor;
    TKRDesignBDETableInterface tables;
    tables.SetRuntimeEditor(&editor);
    tables.SetReadOnly(true);
    tables.SetDatabaseName(QStringLiteral("Ritten.db"));
    QList<TDataSet *> announced;
    tables.AfterDatasetCreated = [&](QObject *, TDataSet *ds) { announced << ds; };

    auto *table = qobject_cast<TTable *>(tables.CreateDataSet(&m_module));
    ASSERT_NE(table, nullptr);
    // The new table is owned by the module it was created in and copies ReadOnly and DatabaseName
    // from the kind, after the creation callback has fired once.
    EXPECT_EQ(table->owner(), &m_module);
    EXPECT_EQ(announced, QList<TDataSet *>{table});
    EXPECT_TRUE(table->ReadOnly());
    EXPECT_EQ(table->DatabaseName(), QStringLiteral("Ritten.db"));

    TKRDesignBDEQueryInterface queries;
    queries.SetRuntimeEditor(&editor);
    queries.SetRequestLive(true);
    queries.SetUniDirectional(true);
    auto *query = qobject_cast<TQuery *>(queries.CreateDataSet(&m_module));
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->RequestLive());
    EXPECT_TRUE(query->UniDirectional());
    EXPECT_EQ(m_module.DataSets().size(), 2);
}

TEST_F(DemoDataTest, DataSourcesAreNamedAfterTheirDatasetAndMadeUnique)
{
    TKRDesignBDEQueryInterface queries;
    TQuery *query = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select * from ritten")});
    QList<TDataSource *> announced;
    queries.AfterDatasourceCreated = [&](QObject *, TDataSource *s) { announced << s; };

    // A data source is named after its dataset plus "Datasource"; on a clash a number starting at
    // 1 is appended. Its owner is the dataset's owner.
    TDataSource *first = queries.CreateDataSource(query);
    TDataSource *second = queries.CreateDataSource(query);
    EXPECT_EQ(first->objectName(), QStringLiteral("RittenDatasource"));
    EXPECT_EQ(second->objectName(), QStringLiteral("RittenDatasource1"));
    EXPECT_EQ(first->DataSet(), query);
    EXPECT_EQ(first->owner(), &m_module);
    EXPECT_EQ(announced, (QList<TDataSource *>{first, second}));
}

TEST_F(DemoDataTest, DescribingDatasetsForLists)
{
    TKRDesignBDETableInterface tables;
    // Tab separates the name from the detail. Database names of 29 and 30 characters shrink to the
    // first 3, "..." and the last 12, while 18 characters are kept. A path joins the table with
    // "\" rather than ":". An empty database leaves only the table, and an empty table leaves only
    // the name.
    struct Case { const char *database; const char *table; const char *text; } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ritten", "T\tABC...STUVWXYZ0123:ritten (closed)"},
        {"C:\\Data\\Korvel\\Archief\\Ritten", "ritten", "T\tC:\\...chief\\Ritten\\ritten (closed)"},
        {"DISPATCH_ARCHIEF18", "ritten", "T\tDISPATCH_ARCHIEF18:ritten (closed)"},
        {"", "ritten", "T\tritten (closed)"},
        {"DISPATCH", "", "T (closed)"},
    };
    for (const Case &c : cases) {
        TTable table;
        table.setObjectName(QStringLiteral("T"));
        table.SetDatabaseName(QString::fromUtf8(c.database));
        table.SetTableName(QString::fromUtf8(c.table));
        EXPECT_EQ(tables.DescribeDataSet(&table), QString::fromUtf8(c.text)) << c.database;
    }

    TKRDesignBDEQueryInterface queries;
    TQuery *query = addQuery(QStringLiteral("Ritten"), {QStringLiteral("select * from ritten")});
    // A closed query is described by its name plus " (closed)", an open one by its name alone.
    EXPECT_EQ(queries.DescribeDataSet(query), QStringLiteral("Ritten (closed)"));
    query->Open();
    EXPECT_EQ(queries.DescribeDataSet(query), QStringLiteral("Ritten"));
}

TEST(DatasetKinds, DefaultNames)
{
    TKRDesignBDETableInterface tables;
    // The extension of the last path part is dropped ("KLANTEN.DB" gives "KLANTEN"), other
    // punctuation is removed, and spaces become underscores: "oude ritten-2025.dbf" gives
    // "oude_ritten2025". The dot in "data.v2" is dropped as punctuation. An empty table name falls
    // back to the kind's MenuTitle.
    struct Case { const char *table; const char *menuTitle; const char *name; } cases[] = {
        {"ritten", "Table", "ritten"},
        {"KLANTEN.DB", "Table", "KLANTEN"},
        {"C:\\data.v2\\klanten", "Table", "Cdatav2klanten"},
        {"oude ritten-2025.dbf", "Table", "oude_ritten2025"},
        {"", "Mijn tabel (test)", "Mijn_tabel_test"},
        {"", "Table", "Table"},
    };
    for (const Case &c : cases) {
        TTable table;
        table.SetTableName(QString::fromUtf8(c.table));
        tables.SetMenuTitle(QString::fromUtf8(c.menuTitle));
        EXPECT_EQ(tables.DefaultName(&table), QString::fromUtf8(c.name)) << c.table;
    }
}

TEST_F(DemoDataTest, EditingNamesUnnamedDatasetsAndRenamesTheirPromptedParameters)
{
    FakeEditor editor;
    TKRDesignBDEQueryInterface queries;
    queries.SetRuntimeEditor(&editor);
    addQuery(QStringLiteral("Dataset1"), {});
    TQuery *unnamed = addQuery(QString(), {});

    // Dataset1 is taken, so the unnamed new dataset becomes Dataset2; the editor is called once
    // and Modified once.
    EXPECT_TRUE(queries.EditDataSetNamed(&m_module, unnamed, true));
    EXPECT_EQ(unnamed->objectName(), QStringLiteral("Dataset2"));
    EXPECT_EQ(editor.edits, 1);
    EXPECT_EQ(editor.modified, 1);

    m_module.SetParamPromptList({QStringLiteral("Dataset2.datum"), QStringLiteral("Dataset1.datum")});
    editor.edit = [](TDataSet *ds) { ds->setObjectName(QStringLiteral("Ritten")); return true; };
    // A rename made inside the editor moves Dataset2's prompt entry to Ritten and leaves
    // Dataset1's alone.
    queries.EditDataSetNamed(&m_module, unnamed, false);
    EXPECT_EQ(m_module.ParamPromptList(), (QStringList{QStringLiteral("Ritten.datum"), QStringLiteral("Dataset1.datum")}));

    // OnDatasetEdit replaces the dialog; "not changed" leaves the report alone.
    bool handled = false;
    queries.OnDatasetEdit = [&](QObject *, TDataSet *, bool isNew, bool &changed) {
        handled = true;
        EXPECT_FALSE(isNew);
        changed = false;
    };
    // With OnDatasetEdit set, the fake editor is not called, and "not changed" means no Modified
    // call and a false result, so both counters stay at 2.
    EXPECT_FALSE(queries.EditDataSetNamed(&m_module, unnamed, false));
    EXPECT_TRUE(handled);
    EXPECT_EQ(editor.edits, 2);
    EXPECT_EQ(editor.modified, 2);
}

TEST_F(DemoDataTest, QueryParametersThroughTheKind)
{
    TKRDesignBDEQueryInterface queries;
    TQuery *query = addQuery(QStringLiteral("Ritten"),
                             {QStringLiteral("select count(*) as n from ritten"),
                              QStringLiteral("where rit_datum = :datum and rit_tijd >= :tijd and rit_chauffeur = :chf")});
    // The three parameters are counted in order across both SQL lines; index 1 is tijd, and index
    // 3 is out of range and throws EDatabaseError.
    ASSERT_EQ(queries.ParamCount(query), 3);
    EXPECT_EQ(queries.ParamName(query, 1), QStringLiteral("tijd"));
    EXPECT_THROW(queries.ParamName(query, 3), EDatabaseError);

    // Parameter names are matched ignoring case.
    queries.SetParamDataType(query, QStringLiteral("DATUM"), ftDate);
    queries.SetParamValue(query, QStringLiteral("datum"), QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::UTC));
    queries.SetParamDataType(query, QStringLiteral("tijd"), ftTime);
    queries.SetParamValue(query, QStringLiteral("tijd"), QDateTime(QDate(1899, 12, 30), QTime(8, 5, 9), Qt::UTC));
    queries.SetParamDataType(query, QStringLiteral("chf"), ftInteger);
    queries.SetParamValue(query, QStringLiteral("chf"), 3);
    // Text follows the current data type: a date gives dd-MM-yyyy, a time gives HH:mm:ss.
    // Switching tijd to ftDateTime shows the stored date too, "30-12-1899 08:05:09".
    EXPECT_EQ(queries.ParamValueText(query, QStringLiteral("datum")), QStringLiteral("01-07-2026"));
    EXPECT_EQ(queries.ParamValueText(query, QStringLiteral("tijd")), QStringLiteral("08:05:09"));
    EXPECT_EQ(queries.ParamValueText(query, QStringLiteral("chf")), QStringLiteral("3"));
    queries.SetParamDataType(query, QStringLiteral("tijd"), ftDateTime);
    EXPECT_EQ(queries.ParamValueText(query, QStringLiteral("tijd")), QStringLiteral("30-12-1899 08:05:09"));
    queries.SetParamDataType(query, QStringLiteral("tijd"), ftTime);
    EXPECT_EQ(queries.ParamDataType(query, QStringLiteral("datum")), ftDate);
    // chf reads as bound after its value was set; SetParamBound false clears that.
    EXPECT_TRUE(queries.ParamBound(query, QStringLiteral("chf")));
    queries.SetParamBound(query, QStringLiteral("chf"), false);
    EXPECT_FALSE(queries.ParamBound(query, QStringLiteral("chf")));
    EXPECT_THROW(queries.ParamValueText(query, QStringLiteral("onbekend")), EDatabaseError);

    TTable table;
    // A table has no parameters, so asking a query kind for its count throws EDatabaseError.
    EXPECT_THROW(queries.ParamCount(&table), EDatabaseError);
}

} // namespace
