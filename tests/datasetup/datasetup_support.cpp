/*
 * Shared test fixture for the data-setup tests. SetUp makes Dutch formats current, makes the demo
 * database the session's default connection without a login prompt, and sends user prompts to the
 * recording prompt. TearDown unhooks the prompt and the connection, so later tests never reach
 * this fixture's destroyed members. The helpers create datasets whose parent is the data module.
 */
#include "datasetup_support.h"

#include "platform/formatsettings.h"
#include "support/testsupport.h"

namespace korvel::test {

void DemoDataTest::SetUp()
{
    FormatSettings::setCurrent(FormatSettings::dutch());
    m_connection.SetConnectionString(QStringLiteral("Data Source=") + demoDatabasePath());
    m_connection.SetLoginPrompt(false);
    TSession::SetDefaultConnection(&m_connection);
    setUserPrompt(&m_prompt);
    m_module.setObjectName(QStringLiteral("RuntimeDatamodule"));
}

void DemoDataTest::TearDown()
{
    setUserPrompt(nullptr);
    TSession::SetDefaultConnection(nullptr);
}

TQuery *DemoDataTest::addQuery(const QString &name, const QStringList &sql)
{
    auto *q = new TQuery(&m_module);
    q->setObjectName(name);
    q->SetSQL(sql);
    return q;
}

TTable *DemoDataTest::addTable(const QString &name, const QString &tableName)
{
    auto *t = new TTable(&m_module);
    t->setObjectName(name);
    t->SetTableName(tableName);
    return t;
}

// Walks from First until Eof, so the dataset's cursor ends past the last row afterwards; a dataset
// with no rows gives an empty list.
QStringList columnTexts(TDataSet *dataSet, const QString &field)
{
    QStringList out;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        out << dataSet->FieldByName(field)->DisplayText();
    return out;
}

} // namespace korvel::test
