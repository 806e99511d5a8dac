#include "shell/programentry.h"

#include "engine/engine.h"
#include "preview/standardinterface.h"
#include "shell/hoofdscherm.h"

#include <QApplication>

namespace korvel {

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel Rapport Verkenner"));

    // Reports generate through the engine from here on.
    InstallReportEngine();
    InstallStandardPreview();

    ShellEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.version = QStringLiteral(KORVEL_VERSION);
    environment.arguments = QCoreApplication::arguments().mid(1);

    THoofdscherm window(environment);
    window.show();
    return app.exec();
}

} // namespace korvel
