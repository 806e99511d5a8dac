/*
 * Registry of callable functions, kept as a vector of entries that are searched by name without
 * regard to case. Registration appends upper-cased names, lookups take the first match, and
 * CreateFunction turns a name into a new element through the stored factory. FunctionLibrary()
 * owns the single instance and runs the three start-up stages on its first call.
 */
#include "expr/library.h"

namespace korvel {

int TKRFunctionLibrary::IndexOf(const QString &name) const
{
    // A linear scan in which the first entry wins when names repeat, and Find,
    // ReplaceFunctionClass and UnregisterFunction all follow that rule.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TKRLibraryEntry *TKRFunctionLibrary::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_entries[size_t(i)];
}

const TKRLibraryEntry *TKRFunctionLibrary::Entry(int index) const
{
    return index >= 0 && index < Count() ? &m_entries[size_t(index)] : nullptr;
}

void TKRFunctionLibrary::RegisterFunction(TKRFunctionClass cls, const QString &name, const QString &description,
                                          const QString &kinds, const QString &vendor)
{
    // There is no duplicate check here, so a repeated name is appended but stays hidden behind the
    // earlier entry.
    m_entries.push_back({name.toUpper(), description, kinds, cls, vendor});
}

void TKRFunctionLibrary::RegisterFunctionIfAbsent(TKRFunctionClass cls, const QString &name,
                                                  const QString &description, const QString &kinds,
                                                  const QString &vendor)
{
    if (IndexOf(name) < 0)
        RegisterFunction(cls, name, description, kinds, vendor);
}

void TKRFunctionLibrary::ReplaceFunctionClass(TKRFunctionClass cls, const QString &name,
                                              const QString &description, const QString &kinds,
                                              const QString &vendor)
{
    const int i = IndexOf(name);
    if (i < 0)
        RegisterFunction(cls, name, description, kinds, vendor);
    else
        m_entries[size_t(i)].FunctionClass = cls;
}

void TKRFunctionLibrary::UnregisterFunction(const QString &name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        m_entries.erase(m_entries.begin() + i);
}

std::unique_ptr<TKREvElement> TKRFunctionLibrary::CreateFunction(const QString &name) const
{
    const TKRLibraryEntry *entry = Find(name);
    // An entry whose class is null is treated like an unknown name.
    if (!entry || !entry->FunctionClass)
        return std::make_unique<TKREvElementError>(FormatMessage(u"Onbekende functie : %s", {name}));
    return entry->FunctionClass();
}

TKRFunctionLibrary &FunctionLibrary()
{
    static TKRFunctionLibrary library;
    static bool filled = false;
    if (!filled) {
        // The flag is set before the stages run, so a stage that calls FunctionLibrary() gets the
        // same partly filled library instead of starting the stages again.
        filled = true;
        RegisterBaseFunctions(library);
        RegisterReportElementFunctions(library);
        RegisterDesignerFunctions(library);
    }
    return library;
}

} // namespace korvel
