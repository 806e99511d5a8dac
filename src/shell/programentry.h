#pragma once

namespace korvel {

// The program: creates the application and the main window, runs the
// message loop and returns the process exit code.
int runProgram(int argc, char **argv);

} // namespace korvel
