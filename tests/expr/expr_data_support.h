#pragma once

#include "expr/reporthost.h"

#include "platform/data/adoconnection.h"
#include "platform/data/sqldataset.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace korvel::test {

// A private copy of the demo database with a few queries on it, plus a table
// "soorten" of the field kinds the demo lacks (memo, Boolean, nulls).
class DemoData
{
public:
    DemoData();
    // A query named name (the dataset's component name) over sql, opened.
    TADOQuery *query(const QString &name, const QString &sql);
    QList<TDataSet *> dataSets() const;

private:
    QTemporaryDir m_dir;
    TADOConnection m_ado;
    std::vector<std::unique_ptr<TADOQuery>> m_queries;
};

// A report host that knows datasets and elements by name, in list order.
class FakeHost : public TKRReportHost
{
public:
    QList<TDataSet *> dataSets;
    QList<QObject *> elements;
    QList<QPair<QObject *, QString>> restrictions;
    QList<QObject *> shapes;
    std::optional<int> pageNumber;
    QStringList resetRequests;
    int newPages = 0;

    TDataSet *FindDataSet(const QString &name, const QString &fieldName) override;
    QObject *FindElement(const QString &name, bool includeDataModules) override;
    ElementKind KindOf(QObject *element) override;
    bool HasRestriction(QObject *element, const QString &restriction) override;
    std::optional<int> PageNumber() override { return pageNumber; }
    bool NewPage() override { ++newPages; return true; }
    void ResetExpression(const QString &name) override { resetRequests << name; }
};

} // namespace korvel::test
