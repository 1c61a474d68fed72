// SPDX-License-Identifier: MIT
#include "platform/file_error.h"

#include <cerrno>

namespace korv {

// Translates errno values into the program's own causes, and causes into sentences for the user. A
// caller passes errno on straight after the failed call, keeps the cause, and later asks for its
// text: one function words it for outputs, the other for inputs, falling back on the first.
// Several errno values share a cause, so the exact one can't be recovered from it.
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
      return FileCause::AccessDenied;
    case EROFS:
      return FileCause::ReadOnly;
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
    case EFBIG:
      return FileCause::FileTooLarge;
    case EMFILE:
    case ENFILE:
      return FileCause::TooManyOpenFiles;
    default:
      return FileCause::Generic;
  }
}

// Never returns null: a cause without a sentence gives an empty string, so a caller can test for
// that or append the text as it is.
const char* FileCauseText(FileCause cause) {
  switch (cause) {
    case FileCause::DiskFull:
      return "The disk is full.";
    case FileCause::FileTooLarge:
      return "The file is too large (file size limit).";
    case FileCause::AccessDenied:
      return "Permission denied.";
    case FileCause::HardIO:
      return "Input/output error.";
    case FileCause::BadPath:
      return "The path can't be used.";
    // Worded for creating an output, where ENOENT means that a directory on the way is absent; for
    // inputs InputCauseText words the same cause differently.
    case FileCause::FileNotFound:
      return "The directory is missing.";
    case FileCause::TooManyOpenFiles:
      return "Too many open files.";
    case FileCause::IsLink:
      return "The name is a symbolic link, which is not followed.";
    case FileCause::DirectoryDenied:
      return "Permission denied: the directory can't be searched.";
    case FileCause::DirectoryReplaced:
      return "The directory was moved or replaced while the run went on.";
    case FileCause::InputChanged:
      return "The file changed while it was read.";
    case FileCause::ReadOnce:
      return "Standard input is read only once: the text needed again was no longer kept.";
    case FileCause::ReadOnly:
      return "The file system is read-only.";
    default:
      return "";
  }
}

// Overrides only the causes that read differently for an input. InvalidFile needs its case here,
// since FileCauseText would give it an empty text.
const char* InputCauseText(FileCause cause) {
  switch (cause) {
    case FileCause::FileNotFound:
      return "The file does not exist.";
    case FileCause::InvalidFile:
      return "It is not a regular file (a FIFO, device or socket).";
    default:
      return FileCauseText(cause);
  }
}

}  // namespace korv
