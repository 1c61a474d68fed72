// SPDX-License-Identifier: MIT
// Wildcard enumeration for the command line: "*" and "?" in the last component.
#pragma once

#include <string>
#include <vector>

namespace korv {

struct DirEntry {
  std::string name;
  bool isDirectory = false;
};

// Entries of the directory part of `spec` whose names match its last
// component, in the order the file system returns them ("." and ".." left
// out). An empty list when the directory can't be read.
std::vector<DirEntry> ListMatching(const std::string& spec);

}  // namespace korv
