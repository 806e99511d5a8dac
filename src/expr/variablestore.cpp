/*
 * Keeps variables in a vector that is searched linearly, matching names case-insensitively on
 * their first 40 characters. Variables() returns the single process-wide instance.
 */
#include "expr/variablestore.h"

namespace korvel {

namespace {

// Names are stored cut and upper-cased, so Name() returns "TOTAL" for a variable created as
// "Total".
QString storedName(const QString &name)
{
    return name.left(VariableStore::MaxNameLength).toUpper();
}

} // namespace

int VariableStore::IndexOf(const QString &name) const
{
    // A longer name is cut like the stored one, so the name that created a
    // variable always finds it again.
    const QString key = name.left(MaxNameLength);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TKREvValue *VariableStore::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_items[size_t(i)].value;
}

const TKREvValue &VariableStore::Set(const QString &name, const TKREvValue &value)
{
    int i = IndexOf(name);
    if (i < 0) {
        // A new variable is appended at the end, so Count and Name indexes follow the order of
        // creation.
        m_items.push_back({storedName(name), TKREvValue()});
        i = int(m_items.size()) - 1;
    }
    TKREvValue &stored = m_items[size_t(i)].value;
    // An error keeps only its kind; the other fields keep their old contents, or a fresh value's
    // defaults.
    if (value.kind == rkError)
        stored.kind = rkError;
    else
        stored = value;
    return stored;
}

bool VariableStore::Delete(const QString &name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    m_items.erase(m_items.begin() + i);
    return true;
}

VariableStore &Variables()
{
    // A function-local static, created on first use and shared by the whole process.
    static VariableStore store;
    return store;
}

} // namespace korvel
