/*
 * Keeps a case-insensitive table of named expressions, each held as an embedded function that owns
 * its own evaluator. It also builds the process-wide environment on first use. Activation is
 * counted: the first Activate compiles every entry against this environment and its data-set list,
 * and the balancing Deactivate releases them all. Entries added or replaced while activated are
 * compiled at once. Because compiling any evaluator activates the global environment and releasing
 * one deactivates it, teardown uses globalGone and m_deactivating to stop calls from looping back.
 * Names and expressions are also exposed as two string-list properties for report files.
 */
#include "expr/environment.h"

#include "platform/formatsettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>

namespace korvel {

namespace {

// Taken when the program starts, for AppStartTime and AppStartDate.
const QDateTime startMoment = QDateTime::currentDateTime();

// Points at the holder's environment after its first creation and is set back to null during
// teardown.
TKREvEnvironment *globalInstance = nullptr;
// Becomes true once the holder starts its destruction and is never reset.
bool globalGone = false;

QString quoted(const QString &text)
{
    // Wrapping the text in single quotes makes it compile as a string literal entry.
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString applicationTitle()
{
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title;
}

struct GlobalHolder
{
    std::unique_ptr<TKREvEnvironment> environment;
    ~GlobalHolder()
    {
        // This must be set before the reset. Each entry evaluator released during destruction then
        // finds globalGone set and does not call back into GlobalEnvironment.
        globalGone = true;
        environment.reset();
        globalInstance = nullptr;
    }
};

TKRFiFo &noQueue()
{
    // An empty shared queue for FindEntryValue; embedded functions ignore the queue they are
    // given.
    static TKRFiFo queue;
    return queue;
}

} // namespace

// Release of any evaluator lands here; during the global environment's own
// destruction there is nothing left to deactivate.
void DeactivateGlobalEnvironment()
{
    if (!globalGone)
        GlobalEnvironment().Deactivate();
}

TKREvEnvironment &GlobalEnvironment()
{
    static GlobalHolder holder;
    // The environment is created lazily on the first call. Its entries are added while it is not
    // yet activated, so nothing is compiled here.
    if (!holder.environment) {
        holder.environment = std::make_unique<TKREvEnvironment>();
        globalInstance = holder.environment.get();
        const FormatSettings &fs = FormatSettings::current();
        // Time and date are formatted with the format settings current at first use. Later changes
        // to those settings do not reach these entries.
        globalInstance->AddEntry(QStringLiteral("AppStartTime"), quoted(startMoment.time().toString(fs.longTimeFormat)));
        globalInstance->AddEntry(QStringLiteral("AppStartDate"), quoted(startMoment.date().toString(fs.shortDateFormat)));
        globalInstance->AddEntry(QStringLiteral("AppName"), quoted(applicationTitle()));
    }
    return *holder.environment;
}

namespace {

QStringList stringsOf(const QVariant &value)
{
    QStringList lines;
    for (const QVariant &item : value.toList())
        lines << item.toString();
    return lines;
}

} // namespace

QList<DefinedProperty> TKREvEnvironment::definedProperties()
{
    // Each getter and setter captures this, so the returned properties are usable only while this
    // environment exists.
    DefinedProperty names{QStringLiteral("Strings"), [this] { return QVariant(Names()); },
                          [this](const QVariant &v) { SetNames(stringsOf(v)); }};
    DefinedProperty data{QStringLiteral("DATA"), [this] { return QVariant(Expressions()); },
                         [this](const QVariant &v) { SetExpressions(stringsOf(v)); }};
    return {names, data};
}

TKREvEnvironment::TKREvEnvironment(QObject *parent)
    : QObject(parent)
{
}

TKREvEnvironment::~TKREvEnvironment()
{
    // Set before the entries are destroyed, so deactivation calls reached from their evaluators'
    // Release return at once when this is the global environment.
    m_deactivating = true;
    m_entries.clear();
    if (m_ownsDataSets)
        delete m_dataSets;
}

void TKREvEnvironment::AddReportEntries()
{
    AddEntry(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    AddEntry(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
    AddEntry(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
}

int TKREvEnvironment::IndexOf(const QString &name) const
{
    // The search is linear and ignores case. AddEntry stores names upper-cased, but SetNames
    // stores them exactly as given.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TKREvEmbeddedFunction *TKREvEnvironment::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_entries[size_t(i)].get();
}

void TKREvEnvironment::Prepare(TKREvEmbeddedFunction *entry)
{
    TKREvaluator &evaluator = entry->Evaluator();
    evaluator.SetDataSets(DataSets());
    evaluator.SetEnvironment(this);
    evaluator.Compile(entry->Expression());
}

void TKREvEnvironment::AddEntry(const QString &name, const QString &expression)
{
    const QString upper = name.toUpper();
    // A name already present, in any letter case, adds no entry, and the existing expression is
    // kept.
    if (IndexOf(upper) < 0) {
        m_names << upper;
        m_entries.push_back(std::make_unique<TKREvEmbeddedFunction>(expression));
    }
    if (Activated() && !m_entries.empty())
        Prepare(m_entries.back().get());
}

void TKREvEnvironment::DeleteEntry(const QString &name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return;
    // m_names and m_entries are parallel by index, so both are removed at the same position.
    m_names.removeAt(i);
    m_entries.erase(m_entries.begin() + i);
}

void TKREvEnvironment::Activate()
{
    // Only the change from 0 to 1 compiles the entries; nested Activate calls just raise the
    // count.
    if (++m_activations != 1)
        return;
    // Preparing may add nothing, but index access keeps this safe if it did.
    for (size_t i = 0; i < m_entries.size(); ++i)
        Prepare(m_entries[i].get());
}

void TKREvEnvironment::Deactivate()
{
    // A Deactivate with the count already at 0 is ignored. So is re-entry during the release loop,
    // which happens for the global environment because each Release calls
    // DeactivateGlobalEnvironment.
    if (m_deactivating || m_activations == 0)
        return;
    if (--m_activations != 0)
        return;
    // m_deactivating keeps any Deactivate reached from an entry's Release from touching the count
    // until the loop ends.
    m_deactivating = true;
    for (auto &entry : m_entries)
        entry->Evaluator().Release();
    m_deactivating = false;
}

void TKREvEnvironment::SetDataSets(TKRDataSetList *list, bool owned)
{
    if (list == m_dataSets) {
        // Passing the current list again only changes ownership; for example, owned = false stops
        // it from being deleted later.
        m_ownsDataSets = owned;
        return;
    }
    // Entry evaluators must not keep pointing at a list freed here.
    for (auto &entry : m_entries)
        entry->Evaluator().SetDataSets(list);
    if (m_ownsDataSets)
        delete m_dataSets;
    m_dataSets = list;
    m_ownsDataSets = owned;
}

TKRDataSetList *TKREvEnvironment::DataSets()
{
    if (!m_dataSets) {
        // A list created here is owned, so it is freed when replaced or when the environment is
        // destroyed.
        m_dataSets = new TKRDataSetList;
        m_ownsDataSets = true;
    }
    return m_dataSets;
}

TKREvValue TKREvEnvironment::FindEntryValue(const QString &name)
{
    TKREvEmbeddedFunction *entry = Find(name);
    if (!entry)
        return TKREvValue::error();
    // The entry runs its own compiled queue. Outside an activation this yields the not-prepared
    // error value instead of throwing.
    return entry->Evaluate(noQueue());
}

TKREvElement *TKREvEnvironment::FindConstant(const QString &name) const
{
    TKREvEmbeddedFunction *entry = Find(name);
    if (!entry)
        return nullptr;
    // The queue is null before Compile. At(0) is the root of the prefix queue, which is a constant
    // or string entry only when the whole expression is one literal such as 0 or ''.
    const TKRFiFo *queue = entry->Evaluator().Queue();
    if (!queue || queue->Count() == 0)
        return nullptr;
    return queue->At(0);
}

void TKREvEnvironment::SetConstantString(TKREvElement *entry, const QString &text)
{
    // The role tag stands in for a type check. Entries of any other role are left unchanged.
    if (entry && entry->role() == TKREvElement::Role::String)
        static_cast<TKREvElementString *>(entry)->setText(text);
}

void TKREvEnvironment::SetConstantInteger(TKREvElement *entry, int value)
{
    if (entry && entry->role() == TKREvElement::Role::Constant) {
        TKREvValue v; // a fresh record: the rest is cleared
        v.setInteger(value);
        static_cast<TKREvElementConstant *>(entry)->setValue(v);
    }
}

void TKREvEnvironment::SetConstantValue(TKREvElement *entry, const TKREvValue &value)
{
    if (!entry)
        return;
    // A constant entry takes any value, even one of another kind. A string entry accepts only
    // string values, and other values are ignored.
    if (entry->role() == TKREvElement::Role::Constant)
        static_cast<TKREvElementConstant *>(entry)->setValue(value);
    else if (entry->role() == TKREvElement::Role::String && value.kind == rkString)
        static_cast<TKREvElementString *>(entry)->setText(value.string());
}

void TKREvEnvironment::RenameEntry(int index, const QString &name)
{
    // An index out of range is ignored.
    if (index >= 0 && index < m_names.size())
        m_names[index] = name.toUpper();
}

bool TKREvEnvironment::ReplaceExpression(int index, const QString &expression)
{
    // This is refused while activated because the new entry would not be compiled until the next
    // activation.
    if (Activated() || index < 0 || index >= m_names.size())
        return false;
    m_entries[size_t(index)] = std::make_unique<TKREvEmbeddedFunction>(expression);
    return true;
}

void TKREvEnvironment::SetNames(const QStringList &names)
{
    // All entries are replaced by ones with empty expressions, which SetExpressions fills
    // afterwards by position. Names must therefore be loaded before expressions.
    m_entries.clear();
    m_names = names;
    for (qsizetype i = 0; i < names.size(); ++i)
        m_entries.push_back(std::make_unique<TKREvEmbeddedFunction>(QString()));
}

QStringList TKREvEnvironment::Expressions() const
{
    QStringList out;
    for (const auto &entry : m_entries)
        out << entry->Expression();
    return out;
}

void TKREvEnvironment::SetExpressions(const QStringList &expressions)
{
    // Surplus expressions are dropped and missing ones leave empty entries. For example, 3 names
    // with 2 expressions leave the third entry empty.
    const size_t n = std::min(size_t(expressions.size()), m_entries.size());
    for (size_t i = 0; i < n; ++i) {
        m_entries[i] = std::make_unique<TKREvEmbeddedFunction>(expressions[qsizetype(i)]);
        if (Activated())
            Prepare(m_entries[i].get());
    }
}

} // namespace korvel
