// SPDX-License-Identifier: MIT
// Renaming or moving a listed file without ever replacing an existing one.
#pragma once

#include <string>

namespace korv {

// Moves `from` to `to`; fails when `to` exists. Across file systems the file
// is copied and the original removed. Moving a file onto its own name succeeds.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

}  // namespace korv
