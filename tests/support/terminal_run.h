// SPDX-License-Identifier: MIT
// Runs a program with stdout and stderr on a pseudo-terminal of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korv::test {

struct TerminalRun {
  bool started = false;  // false when the system has no terminals to lend
  int status = -1;
  std::string output;  // everything written to the terminal, typing echoed
};

// `args` (the program first) on a terminal `columns` wide. With `answers`
// stdin is the terminal too and the answers are typed into it; without,
// stdin is /dev/null, so that the program asks nothing. A run that has not
// ended within a minute fails the test and is killed.
TerminalRun RunOnTerminal(const std::vector<std::string>& args,
                          const std::optional<std::string>& answers, int columns);

}  // namespace korv::test
