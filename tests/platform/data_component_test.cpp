// Data classes as stored layouts create them: through the class registry,
// owned by the reading root, fields nested in their dataset.

#include "platform/classregistry.h"
#include "platform/data/bdedatasets.h"
#include "platform/data/dataclasses.h"
#include "support/testsupport.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// A Component with no owner, used as the root that owns what the registry creates.
class Root : public QObject, public Component
{
public:
    Root() : Component(this) {}
};

TEST(DataClasses, RegisteredForStoredLayouts)
{
    ClassRegistry &registry = ClassRegistry::instance();
    // Each test registers again; registering the same class twice is accepted, so the order of the
    // tests does not matter.
    registerFieldClasses(registry);
    registerDataSetClasses(registry);
    for (const QString &name : fieldClassNames())
        EXPECT_TRUE(registry.isRegistered(name)) << name.toStdString();
    for (const char *name : {"TDataSource", "TTable", "TQuery", "TADOQuery", "TADOConnection"})
        EXPECT_TRUE(registry.isRegistered(QString::fromLatin1(name))) << name;
    // Whatever the startup list still lacks, no field class and no TDataSource may be among it.
    for (const QString &missing : registry.missingStartupClasses())
        EXPECT_FALSE(missing.endsWith(QLatin1String("Field")) || missing == QLatin1String("TDataSource"))
            << missing.toStdString();
}

TEST(DataClasses, FieldsNestInTheirDatasetAndBelongToTheRoot)
{
    ClassRegistry &registry = ClassRegistry::instance();
    registerFieldClasses(registry);
    registerDataSetClasses(registry);
    TADOConnection program;
    program.SetConnectionString(QStringLiteral("Data Source=") + test::demoDatabasePath());
    // The query gets no connection of its own; the default is cleared at the end because program
    // lives on this test's stack.
    TSession::SetDefaultConnection(&program);

    Root root;
    // Root is both owner and parent, as a reader passes for top-level components.
    auto *query = qobject_cast<TQuery *>(registry.create(QStringLiteral("TQuery"), &root, &root));
    ASSERT_NE(query, nullptr);
    query->setObjectName(QStringLiteral("Query1"));
    EXPECT_EQ(query->owner(), &root);
    // Giving the query as parent makes the field part of that dataset, while root stays its owner.
    auto *field = qobject_cast<TStringField *>(registry.create(QStringLiteral("TStringField"), &root, query));
    ASSERT_NE(field, nullptr);
    field->SetFieldName(QStringLiteral("plt_naam"));
    EXPECT_EQ(field->DataSet(), query);
    EXPECT_EQ(field->owner(), &root);
    EXPECT_EQ(field->parent(), query);
    auto *source = qobject_cast<TDataSource *>(registry.create(QStringLiteral("TDataSource"), &root, &root));
    ASSERT_NE(source, nullptr);
    source->SetDataSet(query);
    // The three are the query, the field and the source, all owned by root.
    EXPECT_EQ(root.componentCount(), 3);

    // Properties as a reader sets them, with Active before the SQL text.
    query->setState(Component::Loading, true);
    // While Loading is set, SetActive only records the request; the query opens once loading ends
    // and loaded() runs, after the SQL and Params are in place.
    query->SetActive(true);
    query->setProperty("SQL", QStringList{QStringLiteral("select plt_naam from plaatsen"), QStringLiteral("where plt_id = :id")});
    TParams *params = query->property("Params").value<TParams *>();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->itemCount(), 1);
    // The :id in the SQL produced one parameter, which is replaced as a reader would replace it,
    // with name, type and value set as properties.
    params->clearItems();
    QObject *item = params->addItem();
    item->setProperty("Name", QStringLiteral("id"));
    item->setProperty("DataType", QVariant::fromValue(ftInteger));
    item->setProperty("Value", 4);
    EXPECT_FALSE(query->Active());
    query->setState(Component::Loading, false);
    query->loaded();
    ASSERT_TRUE(query->Active());
    EXPECT_EQ(field->AsString(), QStringLiteral("Raalte"));
    // ParamByName matches "ID" with "id", ignoring case.
    EXPECT_EQ(query->ParamByName(QStringLiteral("ID"))->DataType(), ftInteger);

    QPointer<TField> watch = field;
    // Deleting the query frees its nested field and clears the source's dataset, which leaves only
    // the source among root's components.
    delete query;
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(root.componentCount(), 1);
    TSession::SetDefaultConnection(nullptr);
}

} // namespace
