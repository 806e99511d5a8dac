#pragma once

#include "expr/value.h"

#include <QString>

#include <vector>

namespace korvel {

// Process-wide named values shared by expressions (SETVAR, GETVAR ...) and
// report scripts; they live until the program ends.
class VariableStore
{
public:
    static constexpr int MaxNameLength = 40;

    // The first variable of that name (any case), or nullptr.
    const TKREvValue *Find(const QString &name) const;
    bool Exists(const QString &name) const { return Find(name) != nullptr; }
    // Finds or appends (name cut to 40 and upper-cased), then copies the
    // value; of an error only the kind is kept. Returns the stored value.
    const TKREvValue &Set(const QString &name, const TKREvValue &value);
    // Removes the first variable of that name; false when there was none.
    bool Delete(const QString &name);
    void Clear() { m_items.clear(); }

    int Count() const { return int(m_items.size()); }
    QString Name(int index) const { return m_items[size_t(index)].name; }

private:
    struct Item { QString name; TKREvValue value; };
    int IndexOf(const QString &name) const;
    std::vector<Item> m_items;
};

VariableStore &Variables();

} // namespace korvel
