// SPDX-License-Identifier: MIT
#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/files.h"

namespace korv {

namespace {
// "*" matches any run, "?" any one character; everything else itself.
// A file system object, to meet no directory twice.
using FileId = std::pair<dev_t, ino_t>;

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
// The entries of `dir` (ending in "/") sorted by name, as paths, split into
// the directories to walk into and the files to read. A link to a directory
// is neither: it is not followed. A link to a file, or an entry whose type
// the file system does not give, is looked up.
void SortedEntries(const std::string& dir, std::vector<std::string>& dirs,
                   std::vector<std::string>& files) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::pair<std::string, unsigned char>> entries;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    entries.emplace_back(std::move(name), e->d_type);
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, type] : entries) {
    const std::string path = dir + name;
    if (type == DT_DIR) {
      dirs.push_back(path);
    } else if (type == DT_REG) {
      files.push_back(path);
    } else {
      struct stat own {};
      struct stat target {};
      if (::lstat(path.c_str(), &own) != 0) continue;
      if (S_ISDIR(own.st_mode)) {
        dirs.push_back(path);
      } else if (S_ISREG(own.st_mode) ||
                 (S_ISLNK(own.st_mode) && ::stat(path.c_str(), &target) == 0 &&
                  S_ISREG(target.st_mode))) {
        files.push_back(path);
      }
    }
  }
}

bool DirectoryId(const std::string& dir, FileId& id) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// A maildir's messages, sorted by name across new/ and cur/: maildir names
// begin with the time of delivery.
void MaildirMessages(const std::string& dir, std::vector<std::string>& files) {
  std::vector<std::string> messages;
  std::vector<std::string> ignored;
  SortedEntries(dir + "new/", ignored, messages);
  SortedEntries(dir + "cur/", ignored, messages);
  std::sort(messages.begin(), messages.end(), [](const std::string& a, const std::string& b) {
    const std::string na = NamePart(a);
    const std::string nb = NamePart(b);
    return na != nb ? na < nb : a < b;
  });
  files.insert(files.end(), messages.begin(), messages.end());
}

void Walk(const std::string& dir, std::set<FileId>& seen, std::vector<std::string>& files) {
  FileId id;
  if (!DirectoryId(dir, id) || !seen.insert(id).second) return;
  std::vector<std::string> dirs;
  std::vector<std::string> own;
  SortedEntries(dir, dirs, own);
  const bool maildir = IsMaildir(dir);
  if (maildir) {
    MaildirMessages(dir, files);
  } else {
    files.insert(files.end(), own.begin(), own.end());
  }
  for (const std::string& sub : dirs) {
    const std::string name = NamePart(sub);
    if (maildir && (name == "cur" || name == "new" || name == "tmp")) continue;
    Walk(sub + "/", seen, files);
  }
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

bool IsMaildir(const std::string& dir) {
  const std::string base = WithTrailingSlash(dir);
  return IsDirectory(base + "cur") && IsDirectory(base + "new");
}

DirectoryInput ExpandDirectory(const std::string& dir, bool recursive,
                               std::vector<std::string>& files) {
  const std::string base = WithTrailingSlash(dir);
  if (IsMaildir(base)) {
    if (recursive) {
      std::set<FileId> seen;
      Walk(base, seen, files);
    } else {
      MaildirMessages(base, files);
    }
    return DirectoryInput::Maildir;
  }
  if (!recursive) return DirectoryInput::Other;
  std::set<FileId> seen;
  Walk(base, seen, files);
  return DirectoryInput::Tree;
}

}  // namespace korv
