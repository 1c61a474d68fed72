// SPDX-License-Identifier: MIT
// Listing folders: wildcard enumeration for the command line ("*" and "?" in
// the last component) and the files of a dropped folder.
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

// The full paths of the files directly in `dir` (not in its subfolders; no
// folders), sorted by name. Empty when the folder can't be read.
std::vector<std::string> FilesInFolder(const std::string& dir);

}  // namespace korv
