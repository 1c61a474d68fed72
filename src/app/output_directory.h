// SPDX-License-Identifier: MIT
// The output directory a command line names, made when missing, so that the
// terminal and the desktop program start a run from the same place.
#pragma once

#include <string>

namespace korv {

// Makes `dir` and its missing parents. True when `dir` is empty (outputs go
// beside their inputs) or a directory afterwards; otherwise false with the
// errno of the failing step in `error` (when given).
bool MakeOutputDirectory(const std::string& dir, int* error = nullptr);

}  // namespace korv
