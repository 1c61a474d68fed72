#include "platform/move_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace korv {

namespace {

// Copies `from` into a new file `to` (never an existing one) with the
// original's permission bits. A partial copy is removed.
bool CopyToNewFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out =
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return FileExists(from);
  // The kernel refuses to replace an existing target here, so there is no
  // window between a test and the rename.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err == EXDEV) {
    // Another file system: copy (which never overwrites), then remove the original.
    if (!CopyToNewFile(from, to)) return false;
    if (!RemoveFile(from)) {
      RemoveFile(to);
      return false;
    }
    return true;
  }
  if (err == EINVAL || err == ENOSYS) {
    // No RENAME_NOREPLACE on this file system: a hard link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
      ::unlink(to.c_str());
      return false;
    }
    return true;
  }
  return false;
}

OpenProblem ProbeForOpening(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == EACCES) return OpenProblem::AccessDenied;
    const std::string dir = DirectoryPart(path);
    if (!dir.empty() && !IsDirectory(dir)) return OpenProblem::PathNotFound;
    return OpenProblem::FileNotFound;
  }
  if (::access(path.c_str(), R_OK) != 0) return OpenProblem::AccessDenied;
  return OpenProblem::None;
}

}  // namespace korv
