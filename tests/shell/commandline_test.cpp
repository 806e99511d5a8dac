/*
 * Checks how readCommandLine sorts an argument list into one request kind and which option it
 * names when refusing, and that usageText lists every export format and exit code.
 */
#include "shell/commandline.h"

#include <gtest/gtest.h>

using namespace korvel;

// What each command line asks for; Qt's own window options are not ours to refuse.
TEST(CommandLineRequests, EachArgumentListHasOneMeaning)
{
    using K = CommandLineRequest::Kind;
    // --help or -h wins wherever it stands; --export and --list-formats only count first, since
    // after a file name --export is refused as unknown. Qt's own options such as -style, with or
    // without a value, and a lone - still open the main window.
    const struct { QStringList arguments; K kind; const char *option; } cases[] = {
        {{}, K::MainWindow, ""},
        {{"RAPPORTEN/Omzet.KR3"}, K::MainWindow, ""},
        {{"--help"}, K::Help, ""},
        {{"-h"}, K::Help, ""},
        {{"RAPPORTEN/Omzet.KR3", "--help"}, K::Help, ""},
        {{"--export", "pdf", "--help"}, K::Help, ""},
        {{"--version"}, K::Version, ""},
        {{"--export", "pdf", "a.KR3", "a.pdf"}, K::Headless, ""},
        {{"--export"}, K::Headless, ""},
        {{"--list-formats"}, K::Headless, ""},
        {{"--onzin"}, K::UnknownOption, "--onzin"},
        {{"-x", "a.KR3"}, K::UnknownOption, "-x"},
        {{"a.KR3", "--export", "pdf"}, K::UnknownOption, "--export"},
        {{"-style", "fusion", "a.KR3"}, K::MainWindow, ""},
        {{"--platform", "offscreen"}, K::MainWindow, ""},
        {{"-style=fusion", "-reverse"}, K::MainWindow, ""},
        {{"-style"}, K::MainWindow, ""},
        {{"-"}, K::MainWindow, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLineRequest r = readCommandLine(c.arguments);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.option, QString::fromLatin1(c.option));
    }
}

// Each format is passed as name, tab, description; the usage shows it after a two-space indent
// with the tab turned into padding, as in "  pdf   PDF document".
TEST(CommandLineRequests, UsageNamesEveryFormatAndExitCode)
{
    const QString usage = usageText({QStringLiteral("pdf\tPDF document"), QStringLiteral("krp\tGegenereerd rapport (.KRP)")});
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Gebruik:")));
    EXPECT_TRUE(usage.contains(QStringLiteral("  pdf   PDF document\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral("  krp   Gegenereerd rapport (.KRP)\n")));
    for (const char *code : {"  0  ", "  2  ", "  3  ", "  4  ", "  5  "})
        EXPECT_TRUE(usage.contains(QLatin1String(code))) << code;
}
