#include "shell/programentry.h"

#include "shell/hoofdscherm.h"

#include <QApplication>

namespace korvel {

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvel Rapport Verkenner"));

    ShellEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.version = QStringLiteral(KORVEL_VERSION);
    environment.arguments = QCoreApplication::arguments().mid(1);

    THoofdscherm window(environment);
    window.show();
    return app.exec();
}

} // namespace korvel
