#include "shell/programentry.h"

#include "datasetup/datareporthost.h"
#include "engine/engine.h"
#include "preview/standardinterface.h"
#include "report/design/classregistration.h"
#include "shell/headlessexport.h"
#include "shell/hoofdscherm.h"
#include "storage/fileparts.h"

#include <QApplication>
#include <cstdio>

namespace korvel {

namespace {

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int runProgram(int argc, char **argv)
{
    // Batch runs draw offscreen: no display is needed or touched.
    const bool headless = isHeadlessRequest(rawArguments(argc, argv));
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel Rapport Verkenner"));

    // Reports generate through the engine and name their classes in files.
    InstallReportEngine();
    // Expression functions find the datasets of reports, data modules and windows.
    InstallDataReportHost();
    InstallStandardPreview();
    RegisterReportClasses();
    RegisterStorageClasses();

    ShellEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.version = QStringLiteral(KORVEL_VERSION);
    environment.arguments = QCoreApplication::arguments().mid(1);

    if (headless) {
        const HeadlessOutcome outcome = runHeadless(environment);
        if (!outcome.output.isEmpty())
            std::fputs(outcome.output.toLocal8Bit().constData(), stdout);
        if (!outcome.error.isEmpty())
            std::fprintf(stderr, "%s\n", outcome.error.toLocal8Bit().constData());
        return outcome.exitCode;
    }

    THoofdscherm window(environment);
    window.show();
    return app.exec();
}

} // namespace korvel
