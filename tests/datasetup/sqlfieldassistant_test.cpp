// The SELECT text of the SQL field assistant.

#include "datasetup/databasesettings.h"
#include "datasetup/sqlfieldassistant.h"
#include "datasetup_support.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace korvel;
using korvel::test::DemoDataTest;

namespace {

// An empty database path uses the default connection, here the demo database, and blanks around
// the table name are ignored. The text is a SELECT line, one column per line with later columns
// prefixed by three spaces and a comma, and then a FROM line.
TEST_F(DemoDataTest, FieldAssistantListsEveryFieldOfTheTable)
{
    const std::optional<QStringList> text = SqlFieldAssistantText(QString(), QStringLiteral(" plaatsen "));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, (QStringList{QStringLiteral("SELECT "), QStringLiteral("plt_id"), QStringLiteral("   , plt_naam"),
                                  QStringLiteral("   , plt_postcode"), QStringLiteral("FROM plaatsen")}));
    EXPECT_TRUE(m_prompt.shown.isEmpty());
}

TEST_F(DemoDataTest, FieldAssistantCastsMemoFields)
{
    // Builds a separate SQLite file holding an ntext column, which the assistant then opens by its
    // path.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notities.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("assistant"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table notities (id integer, tekst ntext, titel varchar(40))")));
        db.close();
    }
    // Removed only after the QSqlDatabase handle has left scope, as Qt requires for removing a
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("assistant"));

    const std::optional<QStringList> text = SqlFieldAssistantText(file, QStringLiteral("notities"));
    ASSERT_TRUE(text.has_value()) << (m_prompt.shown.isEmpty() ? "" : m_prompt.shown[0].text.toStdString());
    // The ntext column is cast to VARCHAR(254) and aliased back to its own name; the other columns
    // stay plain.
    EXPECT_EQ(*text, (QStringList{QStringLiteral("SELECT "), QStringLiteral("id"),
                                  QStringLiteral("   , CAST(tekst AS VARCHAR(254)) AS tekst"),
                                  QStringLiteral("   , titel"), QStringLiteral("FROM notities")}));
}

// A blank name gives a validation message and nullopt. An unknown table gives an error prompt
// whose text names the table.
TEST_F(DemoDataTest, FieldAssistantRefusesAnEmptyOrUnknownTable)
{
    EXPECT_FALSE(SqlFieldAssistantText(QString(), QStringLiteral("   ")).has_value());
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_EQ(m_prompt.shown[0].title, QStringLiteral("Controle gegevens"));
    EXPECT_EQ(m_prompt.shown[0].text, QStringLiteral("Voer eerst een geldige tabelnaam in en probeer opnieuw"));

    m_prompt.shown.clear();
    EXPECT_FALSE(SqlFieldAssistantText(QString(), QStringLiteral("bestaat_niet")).has_value());
    ASSERT_EQ(m_prompt.shown.size(), 1);
    EXPECT_TRUE(m_prompt.shown[0].text.contains(QStringLiteral("bestaat_niet"))) << m_prompt.shown[0].text.toStdString();
    EXPECT_EQ(m_prompt.shown[0].icon, UserPrompt::Icon::Error);
}

// Each delimiter style yields the six chauffeurs columns in table order, starting with chf_id. An
// unknown or empty table name gives an empty list.
TEST_F(DemoDataTest, WizardFieldsFollowTheTableDelimiters)
{
    TKRDatabaseSettings settings;
    struct Case { TKRDatabaseSettings::TKRDelimiterType type; const char *table; int fields; } cases[] = {
        {TKRDatabaseSettings::delNoQuotes, "chauffeurs", 6},
        {TKRDatabaseSettings::delDoubleQuotes, "chauffeurs", 6},
        {TKRDatabaseSettings::delAccess, "chauffeurs", 6},
        {TKRDatabaseSettings::delNoQuotes, "bestaat_niet", 0},
        {TKRDatabaseSettings::delNoQuotes, "", 0},
    };
    for (const Case &c : cases) {
        settings.SetDelimiterType(c.type);
        const TFieldDefs defs = QueryWizardTableFields(QString(), QString::fromUtf8(c.table), settings);
        EXPECT_EQ(defs.size(), c.fields) << c.table << " " << int(c.type);
        if (!defs.isEmpty())
            EXPECT_EQ(defs.first().Name, QStringLiteral("chf_id"));
    }
    // None of the cases, including the failing ones, shows a prompt.
    EXPECT_TRUE(m_prompt.shown.isEmpty());
}

} // namespace
