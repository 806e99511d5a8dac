/*
 * Implements the data module: a process-wide registry of live modules, two name-keyed lists
 * (prompted parameters and SQL master texts), and child tracking that keeps both lists in step
 * with dataset renames and deletions. childEvent registers each new child. Its objectNameChanged
 * and destroyed signals then drive childRenamed and childDestroyed, which call DataSetRenamed and
 * DataSetRemoved. Tracking stores each child's last name and whether it was a dataset, because
 * when destroyed fires the object can no longer be cast to a dataset. The destructor drops that
 * tracking before it deletes the owned components.
 */
#include "datasetup/runtimedatamodule.h"

#include "platform/data/dataset.h"

#include <QApplication>
#include <QChildEvent>
#include <QPointer>
#include <QWidget>

namespace korvel {

namespace {

// Function-local static built on first use. Entries are QPointers, so a module freed without
// removing itself leaves a null entry that DataModules skips.
QList<QPointer<TRuntimeDatamodule>> &liveModules()
{
    static QList<QPointer<TRuntimeDatamodule>> list;
    return list;
}

// The three characters backslash, tilde and n that stand for a line break inside a one-line list
// entry.
const QString lineBreakCode = QStringLiteral("\\~n");

// Index of the ExpressionSQL line whose key is name, or -1.
int expressionIndex(const QStringList &lines, const QString &name)
{
    // The key is the text before the first '=', compared ignoring case, and the first match wins.
    // A line without '=' never matches. "Orders=select ..." matches "orders".
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Requires the separator right after the name, so "Order" does not claim "Orders.Year": character
// 5 there is 's', not '.'. The size test comes first so that at() stays in range.
bool startsWithDataSet(const QString &line, const QString &name, QChar separator)
{
    return line.size() > name.size() && line.at(name.size()) == separator
        && line.startsWith(name, Qt::CaseInsensitive);
}

} // namespace

TRuntimeDatamodule::TRuntimeDatamodule(QObject *parent) : TRuntimeDatamodule(nullptr, parent) {}

TRuntimeDatamodule::TRuntimeDatamodule(Component *owner, QObject *parent)
    : QObject(parent), Component(this, owner)
{
    // Appended on construction, so DataModules lists modules oldest first.
    liveModules().append(this);
}

TRuntimeDatamodule::~TRuntimeDatamodule()
{
    // Set first so that DataModules and IsNameTaken stop reporting this module while it is being
    // torn down.
    setState(Destroying, true);
    liveModules().removeAll(this);
    // Also sweeps out null entries left by other modules that are already gone.
    liveModules().removeAll(nullptr);
    // The owned components go now, while this object is whole: freeing them
    // later (in ~Component) would still deliver their ChildRemoved events to
    // childEvent after the members are gone.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    // A snapshot, because deleting components changes the live list. QPointer copies turn null for
    // a component freed by an earlier delete, making its later delete a no-op. Deletion runs from
    // the last component to the first.
    const QList<QObject *> components = this->components();
    const QList<QPointer<QObject>> owned(components.cbegin(), components.cend());
    for (qsizetype i = owned.size() - 1; i >= 0; --i)
        delete owned[i].data(); // a dataset frees its nested fields itself
}

// --- prompted parameters ----------------------------------------------------------

bool TRuntimeDatamodule::IsParamPrompted(const QString &dataSetName, const QString &paramName) const
{
    // Stored lines are trimmed before the comparison, so " Orders.Year " still matches dataset
    // "orders" and parameter "year".
    const QString entry = dataSetName + QLatin1Char('.') + paramName;
    for (const QString &line : m_paramPromptList)
        if (line.trimmed().compare(entry, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TRuntimeDatamodule::SetParamPrompted(const QString &dataSetName, const QString &paramName, bool prompted)
{
    // Adding never creates a duplicate. Removing drops every matching line, including duplicates
    // already in a loaded list.
    const QString entry = dataSetName + QLatin1Char('.') + paramName;
    if (prompted) {
        if (!IsParamPrompted(dataSetName, paramName))
            m_paramPromptList.append(entry);
        return;
    }
    m_paramPromptList.removeIf([&](const QString &line) {
        return line.trimmed().compare(entry, Qt::CaseInsensitive) == 0;
    });
}

// --- SQL master texts ----------------------------------------------------------------

bool TRuntimeDatamodule::HasExpressionSQL(const QString &dataSetName) const
{
    // An empty name is never reported, even if some line starts with '='.
    return !dataSetName.isEmpty() && expressionIndex(m_expressionSQL, dataSetName) >= 0;
}

QString TRuntimeDatamodule::ExpressionSQLText(const QString &dataSetName) const
{
    const int i = dataSetName.isEmpty() ? -1 : expressionIndex(m_expressionSQL, dataSetName);
    if (i < 0)
        return {};
    const QString &line = m_expressionSQL[i];
    // Only the first '=' separates key from text, so '=' signs inside the SQL survive.
    return DecodeLineBreaks(line.mid(line.indexOf(QLatin1Char('=')) + 1));
}

void TRuntimeDatamodule::SetExpressionSQLText(const QString &dataSetName, const QString &sql)
{
    if (dataSetName.isEmpty())
        return;
    // The key is written with the caller's spelling, replacing the first line whose key matches
    // ignoring case.
    const QString line = dataSetName + QLatin1Char('=') + EncodeLineBreaks(sql);
    const int i = expressionIndex(m_expressionSQL, dataSetName);
    if (i >= 0)
        m_expressionSQL[i] = line;
    else
        m_expressionSQL.append(line);
}

void TRuntimeDatamodule::RemoveExpressionSQL(const QString &dataSetName)
{
    // Repeats the search until nothing matches, so duplicate keys are all removed.
    for (int i; (i = expressionIndex(m_expressionSQL, dataSetName)) >= 0;)
        m_expressionSQL.removeAt(i);
}

// --- list upkeep --------------------------------------------------------------------------

void TRuntimeDatamodule::DataSetRenamed(const QString &oldName, const QString &newName)
{
    // The case-sensitive comparison lets a rename that only changes case ("orders" to "Orders")
    // still rewrite the prefixes.
    if (oldName.isEmpty() || oldName.compare(newName, Qt::CaseSensitive) == 0)
        return;
    // Only the prefix is replaced and the rest is kept. With old "Q1" and new "Sales", "q1.Year"
    // becomes "Sales.Year".
    for (QString &line : m_paramPromptList)
        if (startsWithDataSet(line, oldName, QLatin1Char('.')))
            line = newName + line.mid(oldName.size());
    for (QString &line : m_expressionSQL)
        if (startsWithDataSet(line, oldName, QLatin1Char('=')))
            line = newName + line.mid(oldName.size());
}

void TRuntimeDatamodule::DataSetRemoved(const QString &name)
{
    if (name.isEmpty())
        return;
    // Every line of the dataset goes from both lists.
    m_paramPromptList.removeIf([&](const QString &line) { return startsWithDataSet(line, name, QLatin1Char('.')); });
    m_expressionSQL.removeIf([&](const QString &line) { return startsWithDataSet(line, name, QLatin1Char('=')); });
}

void TRuntimeDatamodule::childEvent(QChildEvent *event)
{
    if (event->added()) {
        track(event->child());
    } else if (event->removed() && m_children.remove(event->child())) {
        // Still tracked, so not destroyed: it moved to another parent and
        // takes no lines with it.
        disconnect(event->child(), nullptr, this, nullptr);
    }
    // Passed on so that QObject's own handling still runs.
    QObject::childEvent(event);
}

// A child announced by ChildAdded is still being constructed; only QObject's
// own signals are safe to connect. Whether it is a dataset is learnt when
// it gets its name (always after construction).
void TRuntimeDatamodule::track(QObject *child)
{
    // A second ChildAdded for the same child keeps the first entry and its connections.
    if (m_children.contains(child))
        return;
    // The name recorded here is whatever the child has while still under construction. Whether it
    // is a dataset is decided at its first rename.
    m_children.insert(child, Tracked{child->objectName(), false});
    connect(child, &QObject::objectNameChanged, this, [this, child](const QString &name) { childRenamed(child, name); });
    connect(child, &QObject::destroyed, this, [this](QObject *gone) { childDestroyed(gone); });
}

void TRuntimeDatamodule::childRenamed(QObject *child, const QString &newName)
{
    auto it = m_children.find(child);
    if (it == m_children.end())
        return;
    const QString oldName = it->name;
    it->name = newName;
    // Re-decided at each rename, once the child is fully built and qobject_cast can see its real
    // type.
    it->dataSet = qobject_cast<TDataSet *>(child) != nullptr;
    // A child taken over by another parent keeps its lists there.
    if (it->dataSet && child->parent() == this)
        DataSetRenamed(oldName, newName);
}

void TRuntimeDatamodule::childDestroyed(QObject *child)
{
    // take() both reads and forgets the entry. An untracked child yields a default entry that is
    // not a dataset, so no lines are touched.
    const Tracked tracked = m_children.take(child);
    if (tracked.dataSet)
        DataSetRemoved(tracked.name);
}

// --- contents ---------------------------------------------------------------------------------

QList<TDataSet *> TRuntimeDatamodule::DataSets() const
{
    // Keeps the component order and skips components that are not datasets.
    QList<TDataSet *> result;
    for (QObject *o : components())
        if (auto *ds = qobject_cast<TDataSet *>(o))
            result.append(ds);
    return result;
}

TDataSet *TRuntimeDatamodule::FindDataSet(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // The first dataset in component order whose name matches ignoring case.
    for (TDataSet *ds : DataSets())
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

// --- process-wide -------------------------------------------------------------------------------

QList<TRuntimeDatamodule *> TRuntimeDatamodule::DataModules()
{
    // Skips entries that are null or whose module is being destroyed.
    QList<TRuntimeDatamodule *> result;
    for (const auto &m : std::as_const(liveModules()))
        if (m && !m->hasState(Destroying))
            result.append(m.data());
    return result;
}

TRuntimeDatamodule *TRuntimeDatamodule::FindDataModule(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (TRuntimeDatamodule *m : DataModules())
        if (m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m;
    return nullptr;
}

// except is compared against both the modules and the top-level windows, so an object renaming
// itself does not clash with its own name.
bool TRuntimeDatamodule::IsNameTaken(const QString &name, const QObject *except)
{
    if (name.isEmpty())
        return false;
    for (TRuntimeDatamodule *m : DataModules())
        if (m != except && m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // Without a QApplication there are no top-level widgets to ask, so only modules count.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == except || w->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A window with no Component still counts as taking the name; only a Component marked
        // Destroying is passed over.
        const Component *c = Component::from(w);
        if (c && c->hasState(Component::Destroying))
            continue;
        return true;
    }
    return false;
}

QString EncodeLineBreaks(const QString &text)
{
    QString out = text;
    // CRLF is replaced first so it becomes one code. "a\r\nb" gives "a\~nb", not two codes.
    out.replace(QLatin1String("\r\n"), lineBreakCode);
    out.replace(QLatin1Char('\n'), lineBreakCode);
    out.replace(QLatin1Char('\r'), lineBreakCode);
    return out;
}

QString DecodeLineBreaks(const QString &text)
{
    QString out = text;
    // Every code becomes "\n", so text stored with CRLF comes back with LF only.
    out.replace(lineBreakCode, QStringLiteral("\n"));
    return out;
}

} // namespace korvel
