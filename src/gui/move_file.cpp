// SPDX-License-Identifier: MIT
#include "gui/move_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>

#include "gui/object_names.h"
#include "platform/files.h"

namespace korv {

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (from == to) return FileExists(from);
  // The kernel refuses to replace an existing target here, so there is no
  // window between a test and the rename.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err == EXDEV) {
    // Another file system: copy (which never overwrites), then remove the original.
    if (!QFile::copy(Qs(from), Qs(to))) return false;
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

}  // namespace korv
