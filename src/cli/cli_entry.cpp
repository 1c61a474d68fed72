#include "cli/cli_entry.h"

#include <cstdio>

namespace korv {

int RunTerminal(int /*argc*/, char** /*argv*/) {
  std::fputs("korv32: the terminal front end is being built\n", stderr);
  return 2;
}

}  // namespace korv
