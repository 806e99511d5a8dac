#pragma once

#include <QLocale>

class QCoreApplication;

namespace korvel {

// The conventions reports print dates and numbers with: the user's own
// locale, or Dutch (nl_NL) when the machine has none set (C or POSIX, as on a
// fresh machine or a server).
QLocale programLocale(const QLocale &system);

// Decided once at start, before anything formats a date or a number: Qt's
// default locale and the format settings of fields and expressions.
void applyProgramLocale(const QLocale &system = QLocale::system());

// Qt's own dialogs (file, print, message buttons) speak the program's
// language. False when the translations are not installed.
bool installDutchQtTexts(QCoreApplication &application);

} // namespace korvel
