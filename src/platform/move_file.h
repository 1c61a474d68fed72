// SPDX-License-Identifier: MIT
// Renaming or moving a listed file without ever replacing an existing one,
// and checking a file before it is handed to another program.
#pragma once

#include <string>

namespace korv {

// Moves `from` to `to`; fails with EEXIST when `to` exists. Across file
// systems the file is copied and the original removed. Moving a file onto its
// own name succeeds. Returns 0, or the errno value of the failure.
int MoveFileNoReplace(const std::string& from, const std::string& to);

enum class OpenProblem { None, FileNotFound, PathNotFound, AccessDenied };

// Why another program could not open `path` (None: it may go ahead).
OpenProblem ProbeForOpening(const std::string& path);

}  // namespace korv
