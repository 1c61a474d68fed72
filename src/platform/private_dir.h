// SPDX-License-Identifier: MIT
// A directory only this user can enter, under the temporary directory, for
// files that are made only to be handed on (the encoded text for stdout).
#pragma once

#include <string>

namespace korv {

// Creates "korv32-XXXXXX/" (mode 0700) in TempDirectory(); the path ends
// with "/". Empty when it could not be made.
std::string MakePrivateDirectory();

// Removes an empty directory.
bool RemoveDirectory(const std::string& dir);

}  // namespace korv
