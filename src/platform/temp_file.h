// SPDX-License-Identifier: MIT
// Temporary files for the clipboard operations: "_qz" + five digits + a random
// number + ".tmp" in $TMPDIR (or /tmp), created atomically with mode 0600.
#pragma once

#include <string>

#include "platform/random.h"

namespace korv {

// Creates the first free candidate name, never opening or following an entry
// that is already there. On success `path` names a new empty file owned by
// this process and `fd` is open on it for writing; the caller closes it.
// False when no candidate could be created (`path` is then empty).
bool MakeTempFileName(Random& random, std::string& path, int& fd);

// $TMPDIR when set and not empty, else "/tmp/"; always ends with "/".
std::string TempDirectory();

}  // namespace korv
