#pragma once

#include "expr/evaluator.h"
#include "expr/value.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace korvel {

// A structural fault in a report script. The message names the line within
// its section and quotes it, so the user can find it in the script editor.
class EKRScriptError : public std::runtime_error
{
public:
    EKRScriptError(int line, const QString &error, const QString &lineText);
    QString message() const { return m_message; }
    int line() const { return m_line; }

private:
    QString m_message;
    int m_line;
};

// Runs the statements of one section, from firstLine up to the next header
// line or the end. The result is the value of the last RETURN(…) executed,
// rkError when none ran. Expressions see the given datasets and the global
// named expressions. Throws EKRScriptError on a structural fault.
TKREvValue ExecuteScriptSection(const QStringList &lines, int firstLine, TKRDataSetList *dataSets);

// A LOOP that repeats this often without being left is taken as a runaway
// script rather than left to freeze the program.
inline constexpr long long MaxScriptLoopRounds = 10'000'000;

// Script sections: "[element.event]" header lines, matched without case.
namespace ScriptSections {

// The lines after the header up to the next line beginning with "[".
QStringList Get(const QStringList &script, const QString &element, const QString &event);
// Header index and line count including the header; false when absent.
bool Locate(const QStringList &script, const QString &element, const QString &event, int &headerIndex,
            int &lineCount);
// Removes the section with its header; false when absent.
bool Delete(QStringList &script, const QString &element, const QString &event);
// Gives every section of oldName the name newName, keeping the rest of
// each header as it stands.
void RenameElement(QStringList &script, const QString &oldName, const QString &newName);
// True when the script holds any section of the element.
bool HasElement(const QStringList &script, const QString &element);

} // namespace ScriptSections

} // namespace korvel
