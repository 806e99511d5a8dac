#include <QApplication>

#ifdef KORVEL_HAVE_SHELL
#include "shell/programentry.h"
#endif

int main(int argc, char **argv)
{
#ifdef KORVEL_HAVE_SHELL
    return korvel::runProgram(argc, argv);
#else
    QApplication app(argc, argv);
    return 0;
#endif
}
