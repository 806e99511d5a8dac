#pragma once

#include "designer/data/datasetupdialogs.h"
#include "designer_support.h"
#include "platform/data/adoconnection.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace korvel::test {

// The data setup on the designer's test host: the demo database as the
// program's connection, the table and query kinds placed on the window with
// the data-setup editor attached, and every dialog handed to the next step
// of the test instead of running modally. A dialog nobody expected fails
// the test and is cancelled.
class DataSetupTest : public ::testing::Test
{
protected:
    using Step = std::function<int(QDialog &)>;

    void SetUp() override;
    void TearDown() override;

    // The next dialog goes to step; T is the dialog class the test expects.
    template <class T>
    void Expect(std::function<int(T &)> step)
    {
        m_steps.push_back([step](QDialog &d) -> int {
            auto *typed = qobject_cast<T *>(&d);
            EXPECT_NE(typed, nullptr) << "unexpected dialog " << d.metaObject()->className();
            if (!typed)
                return QDialog::Rejected;
            return step(*typed);
        });
    }
    // Runs the Datasets dialog; every step must have been used.
    bool RunDatasets(std::function<void(TDBSetupForm &)> inside, const TDataSetupSettings &settings = {});
    TRuntimeDatamodule *Module() const { return host->editor->Datamodule(); }
    TkrbaseDatasetInterface *QueryKind() const { return m_queryKind; }
    TkrbaseDatasetInterface *TableKind() const { return m_tableKind; }
    // The menu entry of "&Nieuw" for a kind's menu title.
    static void ChooseNew(TDBSetupForm &form, const QString &menuTitle);
    // Types into a query editor: name, SQL.
    static void FillQuery(TBDEQueryEditForm &form, const QString &name, const QString &sql);
    // Chooses a parameter's mode in the parameter dialog.
    static void SetParamMode(TQueryParamEditForm &form, const QString &param, TQueryParamEditForm::Mode mode,
                             const QString &type = QString(), const QString &value = QString());

    std::unique_ptr<DesignerHost> host;
    TADOConnection connection;
    std::deque<Step> m_steps;
    std::unique_ptr<TDataSetupEditor> setupEditor;
    QList<QString> dialogsSeen;

private:
    TkrbaseDatasetInterface *m_queryKind = nullptr;
    TkrbaseDatasetInterface *m_tableKind = nullptr;
};

} // namespace korvel::test
