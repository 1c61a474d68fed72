// SPDX-License-Identifier: MIT
// The command-line entry shared by both programs: rebuilds the raw command
// text from argv, handles --help and --version, and runs an operation with the
// terminal hosts.
#pragma once

namespace korv {

// Runs the terminal front end. Returns the process exit status: 0 when the
// operation completed without any failure, 1 when it was aborted, something
// failed or was skipped, or no input file was found, 2 for a command-line
// error. "--console" is accepted and ignored here.
int RunTerminal(int argc, char** argv);

// True when the arguments ask for the terminal whatever the display:
// "--help", "-h", "--version", "--console", what only the terminal does
// (standard input or output, --list, --quiet, --verbose, -r, the mail
// headers) and a command line in error, which the terminal explains.
bool WantsTerminal(int argc, char** argv);

// The text "--help" prints.
const char* UsageText();

}  // namespace korv
