// SPDX-License-Identifier: MIT
#include "platform/file_error.h"

#include <cerrno>

namespace korv {

FileCause CauseFromErrno(int err) {
  switch (err) {
    case 0:
      return FileCause::None;
    case ENOENT:
      return FileCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case EINVAL:
    case ELOOP:
    case ENXIO:
      return FileCause::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileCause::AccessDenied;
    case EIO:
      return FileCause::HardIO;
    case EBUSY:
    case ETXTBSY:
      return FileCause::SharingViolation;
    case ENOSPC:
    case EDQUOT:
      return FileCause::DiskFull;
    case EEXIST:
      return FileCause::FileExists;
    case EMFILE:
    case ENFILE:
      return FileCause::TooManyOpenFiles;
    default:
      return FileCause::Generic;
  }
}

}  // namespace korv
