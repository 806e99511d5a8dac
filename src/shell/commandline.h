#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// What the command line asks of the program.
struct CommandLineRequest
{
    enum Kind {
        MainWindow,    // the window; a first argument naming a .KR3/.KR2 report is opened
        Headless,      // --export or --list-formats: no window at all
        Help,          // --help or -h
        Version,       // --version
        UnknownOption, // an option nobody understands
    };
    Kind kind = MainWindow;
    QString option; // the unknown option
};

// Reads the arguments (without the program itself). Qt's own window options
// (-style fusion, -platform offscreen …) are left to Qt.
CommandLineRequest readCommandLine(const QStringList &arguments);

// The Dutch usage: the ways to start the program, the export formats (one
// "extension<TAB>description" line each) and the exit codes.
QString usageText(const QStringList &formatLines);

QString versionText(const QString &version);

} // namespace korvel
