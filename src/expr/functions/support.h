/*
 * Shared ground for the function groups: the name-to-class table that each Add...Functions fills,
 * helpers for the error values that Compute methods return, and KR_FUNCTION. That macro declares a
 * final function class and opens the definition of its Compute, so the body written after it
 * becomes the function.
 */
#pragma once

#include "expr/library.h"

#include <QHash>
#include <QString>

namespace korvel::fn {

// Name → class, filled by each group of functions and read by the start-up
// stages in registration.cpp.
using ClassTable = QHash<QString, TKRFunctionClass>;

void AddLogicFunctions(ClassTable &table);
void AddNumberFunctions(ClassTable &table);
void AddStringFunctions(ClassTable &table);
void AddDateFunctions(ClassTable &table);
void AddAggregateFunctions(ClassTable &table);
void AddReportFunctions(ClassTable &table);
void AddDataFunctions(ClassTable &table);
void AddVariableFunctions(ClassTable &table);
void AddPropertyFunctions(ClassTable &table);
void AddDialogFunctions(ClassTable &table);

// An error value with no message; most argument checks return this one.
inline TKREvValue fail() { return TKREvValue::error(); }
// Like fail(), but the message names the function whose arguments were wrong.
inline TKREvValue wrongArguments(QStringView name)
{
    return TKREvValue::error(FormatMessage(u"Wrong arguments for %s", {name}));
}

} // namespace korvel::fn

// Declares a library function whose Compute follows the macro.
#define KR_FUNCTION(Cls)                                                                                             \
    class Cls final : public ::korvel::TKREvElementFunction                                                         \
    {                                                                                                                \
    public:                                                                                                          \
        ::korvel::TKREvValue Compute() override;                                                                     \
    };                                                                                                               \
    ::korvel::TKREvValue Cls::Compute()
