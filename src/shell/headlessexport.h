#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

struct ShellEnvironment;

// Batch use without any window:
//   korvel-rapport --export FORMAT REPORT OUTPUT
//   korvel-rapport --list-formats
// FORMAT is an extension of a registered export filter, "krp" (the page
// store) or "png" (one picture per page into the folder OUTPUT).
bool isHeadlessRequest(const QStringList &arguments);

// "extension<TAB>description" of every format --export takes, as far as
// their export components exist now.
QStringList exportFormatLines();

struct HeadlessOutcome
{
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // Dutch message for stderr; empty on success
};

// Runs the request with the main window's data part created but never
// shown. Needs a QApplication.
HeadlessOutcome runHeadless(const ShellEnvironment &environment);

} // namespace korvel
