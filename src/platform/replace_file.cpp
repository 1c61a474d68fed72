// SPDX-License-Identifier: MIT
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/entry_changes.h"
#include "platform/files.h"

namespace korv {

namespace {

bool WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file that saving `path` replaces: `path` itself, or the regular file a
// link there leads to. Empty when that is anything else.
std::string ReplaceTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode)) return "";
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return "";  // a dangling link: its target can't be checked
  std::string target = real;
  std::free(real);
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return target;
}

}  // namespace

bool MakeDirectories(const std::string& dir, unsigned mode, int* error) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (std::size_t p = 1; p <= path.size(); ++p) {
    if (p < path.size() && path[p] != '/') continue;
    std::string part = path.substr(0, p);
    if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      if (error) *error = errno;
      return false;
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = ENOTDIR;
    return false;
  }
  return true;
}

bool ReplaceRegularFile(const std::string& path, std::string_view text) {
  std::string target = ReplaceTarget(path);
  if (target.empty()) return false;
  std::string dir = DirectoryPart(target);
  // The directories of a settings file hold the user's own settings.
  if (!dir.empty() && !MakeDirectories(dir, 0700)) return false;
  // Opened once: the new file is made, checked and renamed in this
  // directory, whatever is renamed or linked on the way to it meanwhile.
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  const std::string name = NamePart(target);

  int fd = -1;
  std::string temp;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
    fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ::close(dirFd);
    return false;
  }
  // Keep the permissions of the file being replaced.
  struct stat old {};
  if (::fstatat(dirFd, name.c_str(), &old, 0) == 0) (void)::fchmod(fd, old.st_mode & 07777);

  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // Looked at once more just before the rename: whatever took the name
  // meanwhile must still be a regular file to be replaced.
  struct stat now {};
  if (ok && ::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
    ok = false;
  if (ok) {
    EntryChangeScope change;
    ok = ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0;
  }
  if (ok) {
    // The new name reaches the disk with the data.
    (void)::fsync(dirFd);
  } else {
    ::unlinkat(dirFd, temp.c_str(), 0);
  }
  ::close(dirFd);
  return ok;
}

}  // namespace korv
