// SPDX-License-Identifier: MIT
#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/files.h"

namespace korv {

namespace {
// "*" matches any run, "?" any one character; everything else itself.
bool WildMatch(const char* pat, const char* str) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*str) {
    if (*pat == '?' || (*pat != '*' && *pat == *str)) {
      ++pat;
      ++str;
    } else if (*pat == '*') {
      star = pat++;
      resume = str;
    } else if (star) {
      pat = star + 1;
      str = ++resume;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  return *pat == '\0';
}
}  // namespace

std::vector<DirEntry> ListMatching(const std::string& spec) {
  std::vector<DirEntry> out;
  // No path holds a NUL; the system would read such a text only up to it
  // and list another directory.
  if (spec.find('\0') != std::string::npos) return out;
  std::string dir = DirectoryPart(spec);
  std::string pattern = NamePart(spec);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildMatch(pattern.c_str(), name.c_str())) continue;
    // The entry's type where the file system gives it; a link or an unknown
    // type is looked up (a link to a directory counts as a directory).
    bool isDir;
    if (e->d_type == DT_DIR)
      isDir = true;
    else if (e->d_type == DT_REG)
      isDir = false;
    else
      isDir = IsDirectory(dir + name);
    out.push_back({name, isDir});
  }
  ::closedir(d);
  return out;
}

std::vector<std::string> FilesInFolder(const std::string& dir) {
  const std::string base = WithTrailingSlash(dir);
  std::vector<std::string> files;
  for (const DirEntry& e : ListMatching(base + "*")) {
    if (!e.isDirectory) files.push_back(base + e.name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace korv
