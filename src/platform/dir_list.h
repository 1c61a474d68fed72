// SPDX-License-Identifier: MIT
// Listing folders: wildcard enumeration for the command line ("*" and "?" in
// the last component), the files of a dropped folder, and what a directory
// named as an input holds (a maildir's messages, a tree's files).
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

// A maildir: a directory holding the directories cur/ and new/.
bool IsMaildir(const std::string& dir);

// What a directory named as an input is read as.
enum class DirectoryInput {
  Maildir,  // a mailbox: the messages in its new/ and cur/
  Tree,     // with `recursive`: every file under it
  Other,    // neither: it is not read
};

// Appends the files a directory named as an input stands for to `files`:
// a maildir's messages sorted by name; with `recursive` every file under any
// other directory, each directory's entries sorted by name, where a maildir
// met on the way gives its messages and its subfolders (not its tmp/ or the
// mail store's own files beside cur/ and new/). Directories reached through
// a symbolic link are not entered, nor is one entered twice, so that the walk
// stays inside the tree and ends. Links to files are taken like the files.
DirectoryInput ExpandDirectory(const std::string& dir, bool recursive,
                               std::vector<std::string>& files);

}  // namespace korv
