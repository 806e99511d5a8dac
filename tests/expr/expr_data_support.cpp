/*
 * Fixtures for expression functions that reach data and report elements. DemoData gives each test
 * its own copy of the demo database, adds the table soorten and keeps every query it opens alive.
 * FakeHost answers the report-host lookups from plain lists that the test fills in.
 */
#include "expr_data_support.h"

#include "support/testsupport.h"

#include "platform/data/field.h"

namespace korvel::test {

DemoData::DemoData()
{
    // The copy lives in m_dir, a temporary directory owned by DemoData, so the table created below
    // exists only in that copy.
    const QString file = copyDemoDatabase(m_dir);
    m_ado.SetConnectionString(QStringLiteral("Data Source=") + file);
    TADOQuery setup;
    setup.SetConnection(&m_ado);
    // Row 1 fills every column, row 2 is all NULL and row 3 holds empty or zero values, which
    // gives ISNULL and ISEMPTY one case each.
    const char *statements[] = {
        "CREATE TABLE soorten (id INTEGER, memo NTEXT, vlag BOOLEAN, naam VARCHAR(12), bedrag FLOAT, "
        "\"rit nr\" INTEGER, dag DATE, tekst TEXT)",
        "INSERT INTO soorten VALUES (1, 'eerste regel' || char(13) || char(10) || 'tweede regel', 1, 'Ede', 2.5, "
        "7, '2026-07-01', 'Zwolle')",
        "INSERT INTO soorten VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        // 300 characters in the memo and the text column: longer than an expression string
        "INSERT INTO soorten VALUES (3, hex(zeroblob(150)), 0, '', 0, 0, '2026-12-31', hex(zeroblob(150)))",
    };
    for (const char *sql : statements) {
        setup.SetSQLText(QString::fromUtf8(sql));
        setup.ExecSQL();
    }
}

// m_queries owns each query, so the returned pointer stays valid for the life of DemoData; when
// the vector grows it moves only the unique_ptrs.
TADOQuery *DemoData::query(const QString &name, const QString &sql)
{
    auto q = std::make_unique<TADOQuery>();
    q->setObjectName(name);
    q->SetConnection(&m_ado);
    q->SetSQLText(sql);
    q->Open();
    m_queries.push_back(std::move(q));
    return m_queries.back().get();
}

QList<TDataSet *> DemoData::dataSets() const
{
    QList<TDataSet *> out;
    for (const auto &q : m_queries)
        out << q.get();
    return out;
}

// Returns the first dataset in list order whose name matches without regard to case and, when
// fieldName is non-empty, that also has that field; otherwise nullptr.
TDataSet *FakeHost::FindDataSet(const QString &name, const QString &fieldName)
{
    for (TDataSet *d : dataSets)
        if (d->objectName().compare(name, Qt::CaseInsensitive) == 0
            && (fieldName.isEmpty() || d->FindField(fieldName)))
            return d;
    return nullptr;
}

QObject *FakeHost::FindElement(const QString &name, bool)
{
    for (QObject *e : elements)
        if (e->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Membership in shapes wins; otherwise an object with a Font property counts as printable.
TKRReportHost::ElementKind FakeHost::KindOf(QObject *element)
{
    if (shapes.contains(element))
        return ElementKind::Shape;
    return element->property("Font").isValid() ? ElementKind::Printable : ElementKind::Other;
}

bool FakeHost::HasRestriction(QObject *element, const QString &restriction)
{
    return restrictions.contains({element, restriction});
}

} // namespace korvel::test
