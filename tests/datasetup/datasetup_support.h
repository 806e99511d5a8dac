#pragma once

#include "datasetup/runtimedatamodule.h"
#include "platform/data/adoconnection.h"
#include "platform/data/bdedatasets.h"
#include "platform/userprompt.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace korvel::test {

// The demo database as the program's connection, Dutch formats, a recording
// prompt, and one data module to put datasets in.
class DemoDataTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A query of the demo database owned by the data module.
    TQuery *addQuery(const QString &name, const QStringList &sql);
    TTable *addTable(const QString &name, const QString &tableName);

    TADOConnection m_connection;
    RecordingPrompt m_prompt;
    TRuntimeDatamodule m_module;
};

// Values of one column over all rows, as display texts.
QStringList columnTexts(TDataSet *dataSet, const QString &field);

} // namespace korvel::test
