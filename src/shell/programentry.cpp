#include "shell/programentry.h"

#include "datasetup/datareporthost.h"
#include "designer/window/designerform.h"
#include "engine/engine.h"
#include "preview/standardinterface.h"
#include "report/design/classregistration.h"
#include "shell/commandline.h"
#include "shell/exportcomponents.h"
#include "shell/headlessexport.h"
#include "shell/hoofdscherm.h"
#include "shell/programlocale.h"
#include "storage/fileparts.h"

#include <QApplication>
#include <cstdio>

namespace korvel {

namespace {

enum ExitCode { Success = 0, BadArguments = 2 };

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The usage lists the formats the export components offer; they need an
// application but no window, no settings file and no database.
QString usageWithFormats()
{
    QObject owner;
    createExportComponents(&owner);
    return usageText(exportFormatLines());
}

} // namespace

int runProgram(int argc, char **argv)
{
    const QStringList arguments = rawArguments(argc, argv);
    const CommandLineRequest request = readCommandLine(arguments);
    if (request.kind == CommandLineRequest::Version) {
        print(stdout, versionText(QStringLiteral(KORVEL_VERSION)));
        return Success;
    }
    // Batch runs and texts draw offscreen: no display is needed or touched.
    const bool windowless = request.kind != CommandLineRequest::MainWindow;
    if (windowless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel Rapport Verkenner"));
    applyProgramLocale();
    installDutchQtTexts(app);

    if (request.kind == CommandLineRequest::Help) {
        print(stdout, usageWithFormats());
        return Success;
    }
    if (request.kind == CommandLineRequest::UnknownOption) {
        print(stderr, QStringLiteral("Onbekende optie \"%1\".\n\n").arg(request.option) + usageWithFormats());
        return BadArguments;
    }

    // Reports generate through the engine and name their classes in files.
    InstallReportEngine();
    // Expression functions find the datasets of reports, data modules and windows.
    InstallDataReportHost();
    InstallStandardPreview();
    RegisterReportClasses();
    RegisterStorageClasses();
    // "RAPPORT GENERATOR" opens the designer through the report dialog.
    InstallDesignerWindow();

    ShellEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.version = QStringLiteral(KORVEL_VERSION);
    environment.arguments = QCoreApplication::arguments().mid(1);

    if (request.kind == CommandLineRequest::Headless) {
        const HeadlessOutcome outcome = runHeadless(environment);
        if (!outcome.output.isEmpty())
            print(stdout, outcome.output);
        if (!outcome.error.isEmpty())
            print(stderr, outcome.error + QLatin1Char('\n'));
        return outcome.exitCode;
    }

    THoofdscherm window(environment);
    window.show();
    const int code = app.exec();
    return code != Success ? code : window.ExitCode();
}

} // namespace korvel
