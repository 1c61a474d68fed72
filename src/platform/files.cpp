// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/entry_changes.h"

namespace korv {

// Answers questions about single paths, and splits or completes path texts. The probe looks at the
// entry with lstat before it opens it, so that only a regular file gets as far as the open.
// Existence is also judged without following links, while the directory and identity tests follow
// them. The splitting helpers work on the text alone and never touch the disk.
FileCause ProbeFile(const std::string& path) {
  if (path.empty()) return FileCause::BadPath;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // Looking at a name needs only search permission on the directories on
    // the way: denied, it is a directory that can't be searched.
    return errno == EACCES ? FileCause::DirectoryDenied : CauseFromErrno(errno);
  }
  if (S_ISLNK(st.st_mode)) {
    // Outputs are never written through a link.
    return FileCause::IsLink;
  }
  if (S_ISDIR(st.st_mode)) return FileCause::BadPath;
  if (!S_ISREG(st.st_mode)) return FileCause::BadPath;  // FIFO, device, socket
  // The entry may be swapped after the lstat: O_NOFOLLOW makes a link fail here with ELOOP
  // (BadPath), and O_NONBLOCK keeps a FIFO from stalling the open. Without O_CREAT a missing file
  // stays missing.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return CauseFromErrno(errno);
  ::close(fd);
  return FileCause::None;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The scope's second count comes after the unlink, when it is destroyed on return. The count moves
// even if the removal fails.
bool RemoveFile(const std::string& path) {
  EntryChangeScope change;
  return ::unlink(path.c_str()) == 0;
}

// Keeps the slash, so this and NamePart joined give the path back: "/x" splits into "/" and "x",
// "a/b/" into "a/b/" and "".
std::string DirectoryPart(const std::string& path) {
  auto p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string NamePart(const std::string& path) {
  auto p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string WithTrailingSlash(const std::string& dir) {
  // An empty text stays empty: with a slash added, it would name the root.
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + '/';
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return WithTrailingSlash(buf.data());
    if (errno != ERANGE) return std::string();
    // ERANGE means the path did not fit: 4096 bytes become 8192, and so on until it does.
    buf.resize(buf.size() * 2);
  }
}

std::string ExecutableDirectory() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return CurrentDirectory();
  // readlink writes no ending NUL, so the text is built from the count.
  return DirectoryPart(std::string(buf.data(), static_cast<std::size_t>(n)));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool KeyOfFile(const std::string& path, FileKey& key) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  key.device = static_cast<uint64_t>(st.st_dev);
  key.inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace korv
