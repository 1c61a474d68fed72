// SPDX-License-Identifier: MIT
#include "cli/cli_entry.h"

// The process exit status is whatever RunTerminal returns, with nothing added.
int main(int argc, char** argv) { return korv::RunTerminal(argc, argv); }
