/*
 * Hands the command line to runProgram and returns its exit code.
 */
#include "shell/programentry.h"

int main(int argc, char **argv)
{
    return korvel::runProgram(argc, argv);
}
