// The command-line entry shared by both programs: rebuilds the raw command
// text from argv, handles --help and --version, and runs an operation with the
// terminal hosts.
#pragma once

namespace korv {

// Runs the terminal front end. Returns the process exit status.
int RunTerminal(int argc, char** argv);

}  // namespace korv
