/*
 * Decides what the program starts as and builds the help and version texts. readCommandLine works
 * in a fixed priority: help beats version, and version beats headless export. Only after those
 * does it scan the options, passing over Qt's own window options and their values; any other
 * argument starting with "-" is reported as unknown. Arguments that are not options, such as a
 * report file name, never decide the result here.
 */
#include "shell/commandline.h"

#include "shell/headlessexport.h"

namespace korvel {

namespace {

// Options QGuiApplication and QApplication take themselves, with or without
// a value after them.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowicon"), QStringLiteral("icon"),           QStringLiteral("qwindowtitle"),
    QStringLiteral("title"),    QStringLiteral("session"),            QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"),          QStringLiteral("name"),
};
// Qt options that take no value; each is skipped on its own.
const QStringList QtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),
};

bool isOption(const QString &argument)
{
    // A lone "-" has size 1, so it counts as a plain argument.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

// Qt accepts "-style" and "--style", and "-style=fusion" as well.
QString qtOptionName(const QString &argument)
{
    // Both "--style=fusion" and "-style" give "style".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

} // namespace

CommandLineRequest readCommandLine(const QStringList &arguments)
{
    // Help is looked for across all arguments first, so "--version --help" gives Help.
    for (const QString &a : arguments)
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return {CommandLineRequest::Help, {}};
    for (const QString &a : arguments)
        if (a == QLatin1String("--version"))
            return {CommandLineRequest::Version, {}};
    // isHeadlessRequest is asked before the option scan, so arguments it accepts never reach the
    // unknown-option check.
    if (isHeadlessRequest(arguments))
        return {CommandLineRequest::Headless, {}};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!isOption(a))
            continue;
        const QString name = qtOptionName(a);
        if (QtFlags.contains(name))
            continue;
        if (QtOptionsWithValue.contains(name)) {
            // In "-style fusion" the next argument is the value and is skipped; "-style=fusion"
            // carries its value itself.
            if (!a.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // The argument is returned as typed, "--foo=1" included.
        return {CommandLineRequest::UnknownOption, a};
    }
    return {CommandLineRequest::MainWindow, {}};
}

QString usageText(const QStringList &formatLines)
{
    QString formats;
    for (const QString &line : formatLines)
        formats += QStringLiteral("  ") + line.section(QLatin1Char('\t'), 0, 0).leftJustified(6)
                   + line.section(QLatin1Char('\t'), 1) + QLatin1Char('\n');
    return QStringLiteral(
               "Gebruik:\n"
               "  korvel-rapport                        het hoofdscherm openen\n"
               "  korvel-rapport RAPPORT.KR3            het rapport openen en tonen; daarna stopt het programma\n"
               "  korvel-rapport --export FORMAAT RAPPORT UITVOER\n"
               "                                        het rapport zonder venster maken en exporteren\n"
               "  korvel-rapport --list-formats         de exportformaten tonen\n"
               "  korvel-rapport --help | -h            deze hulp tonen\n"
               "  korvel-rapport --version              het versienummer tonen\n"
               "\n"
               "Formaten voor --export:\n")
         + formats
         + QStringLiteral(
               "\n"
               "Afsluitcodes:\n"
               "  0  gelukt\n"
               "  2  verkeerde argumenten of een onbekende optie\n"
               "  3  het rapport kan niet worden geladen of de database is niet bereikbaar\n"
               "  4  het rapport kan niet worden gemaakt\n"
               "  5  de uitvoer kan niet worden geschreven\n"
               "\n"
               "Datums en getallen volgen de taalinstelling van het systeem (LANG, LC_ALL);\n"
               "zonder taalinstelling (C of POSIX) zijn ze Nederlands.\n");
}

QString versionText(const QString &version)
{
    return QStringLiteral("Korvel Rapport Verkenner %1\n").arg(version);
}

} // namespace korvel
