// SPDX-License-Identifier: MIT
// The files this process holds open whose names in a directory are gone:
// the private copies an operation keeps while it reads them, seen from the
// test that runs the operation in its own process.
#pragma once

#include <map>
#include <string>

namespace korv::test {

// Name the file had in `dir` (which ends with "/") -> a path that opens it
// ("/proc/self/fd/N"). A file made without a name is listed under "".
std::map<std::string, std::string> RemovedButOpen(const std::string& dir);

}  // namespace korv::test
