#pragma once

#include "expr/elements.h"

#include <QString>

#include <memory>
#include <vector>

namespace korvel {

// Creates one new entry of a library function.
using TKRFunctionClass = std::unique_ptr<TKREvElementFunction> (*)();

template<typename T>
std::unique_ptr<TKREvElementFunction> KRFunctionClass()
{
    return std::make_unique<T>();
}

struct TKRLibraryEntry
{
    QString Name;        // upper case
    QString Description; // "SYNTAX|explanation"
    QString Kinds;       // category digit, then one letter per argument (N, S, B, V)
    TKRFunctionClass FunctionClass = nullptr;
    QString Vendor;

    int Category() const { return Kinds.isEmpty() ? 0 : Kinds.at(0).digitValue(); }
    QString Syntax() const { return Description.section(QLatin1Char('|'), 0, 0); }
    QString Explanation() const { return Description.section(QLatin1Char('|'), 1); }
};

// The process-wide registry of functions the expression language can call.
class TKRFunctionLibrary
{
public:
    void RegisterFunction(TKRFunctionClass cls, const QString &name, const QString &description,
                          const QString &kinds, const QString &vendor);
    // RegisterFunction only when no entry has the name.
    void RegisterFunctionIfAbsent(TKRFunctionClass cls, const QString &name, const QString &description,
                                  const QString &kinds, const QString &vendor);
    // Appends when absent; otherwise swaps only the class of the existing entry.
    void ReplaceFunctionClass(TKRFunctionClass cls, const QString &name, const QString &description,
                              const QString &kinds, const QString &vendor);
    void UnregisterFunction(const QString &name);

    // A new entry of the registered class, or an error entry
    // "Onbekende functie : NAME" when none is registered.
    std::unique_ptr<TKREvElement> CreateFunction(const QString &name) const;

    int IndexOf(const QString &name) const;
    const TKRLibraryEntry *Find(const QString &name) const;
    int Count() const { return int(m_entries.size()); }
    // nullptr past the end.
    const TKRLibraryEntry *Entry(int index) const;

private:
    std::vector<TKRLibraryEntry> m_entries;
};

// The registry, filled on first use with the three start-up stages.
TKRFunctionLibrary &FunctionLibrary();

// PAGECOUNT exists only for reports generated in advance: the report dialog
// registers it (on) or removes it (off) before each run.
void RegisterPageCountFunction(bool on);

// The start-up stages, in the order FunctionLibrary() runs them.
void RegisterBaseFunctions(TKRFunctionLibrary &library);
void RegisterReportElementFunctions(TKRFunctionLibrary &library);
void RegisterDesignerFunctions(TKRFunctionLibrary &library);

} // namespace korvel
