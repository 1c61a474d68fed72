// SPDX-License-Identifier: MIT
// Why a file operation failed, in the program's own cause numbers.
#pragma once

namespace korv {

enum class FileCause : int {
  None = 0,
  Generic = 1,
  FileNotFound = 2,
  BadPath = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidFile = 6,
  RemoveCurrentDir = 7,
  DirectoryFull = 8,
  BadSeek = 9,
  HardIO = 10,
  SharingViolation = 11,
  LockViolation = 12,
  DiskFull = 13,
  EndOfFile = 14,
  // Not one of the classic causes: an exclusive create met an existing entry.
  FileExists = 100,
  // A write went past the process's file size limit (ulimit -f).
  FileTooLarge = 101,
  // A symbolic link stands at the name; outputs are never written through one.
  IsLink = 102,
  // The directory, or one on the way to it, may not be searched: nothing in
  // it can be looked at.
  DirectoryDenied = 103,
  // The directory a run writes into was moved away and something else now
  // stands under its name.
  DirectoryReplaced = 104,
  // A file read ended before the size it had when it was opened: another
  // program cut it (or wrote it anew) meanwhile.
  InputChanged = 105,
  // An input read only once (a pipe) was asked again for bytes it no longer
  // keeps.
  ReadOnce = 106,
  // The file system is mounted read-only: no permission would help.
  ReadOnly = 107,
  // The inputs of a source (a mailbox on a server) end here: the rest of
  // them can't be had either, and the source says why.
  InputsEnded = 108,
};

// ENOENT -> FileNotFound; ENOTDIR, ENAMETOOLONG, EISDIR, EINVAL -> BadPath;
// EACCES, EPERM -> AccessDenied; EROFS -> ReadOnly; EIO -> HardIO; EBUSY, ETXTBSY ->
// SharingViolation; ENOSPC -> DiskFull; EFBIG -> FileTooLarge; anything else
// -> Generic.
FileCause CauseFromErrno(int err);

// Why a write or create failed, as one short sentence for an error box
// ("The disk is full."); empty for causes that say nothing useful.
const char* FileCauseText(FileCause cause);

// Why an input could not be opened for reading, the same way; a missing
// input is a missing file, not a missing directory.
const char* InputCauseText(FileCause cause);

}  // namespace korv
