// SPDX-License-Identifier: MIT
// Files made without a name (O_TMPFILE) in a directory, named once they are
// whole: nothing is seen in the directory while one is written, a run that
// dies leaves nothing behind, and giving the name never replaces an entry.
#pragma once

#include <string>

namespace korv {

// Opens a new unnamed regular file for writing in the directory open on
// `dirFd` (O_PATH will do), mode 0666 less the umask. Returns the descriptor,
// or -1 with `err` set. Unsupported() tells the errors of a file system or
// kernel without unnamed files (the caller then makes a named temporary file
// instead).
int OpenUnnamedFile(int dirFd, int& err);
bool UnnamedFilesUnsupported(int err);

// Gives the unnamed file open on `fd` the name `name` in the directory open
// on `dirFd`, never replacing an entry there. 0 on success, else the errno
// (EEXIST when the name is taken).
int NameUnnamedFile(int fd, int dirFd, const std::string& name);

// Whether OpenUnnamedFile may be used at all: not where the process could
// not name such a file (no /proc).
bool UnnamedFilesAllowed();

// Makes OpenUnnamedFile fail with `err`, as a file system without unnamed
// files does, so that tests run the other path on any file system; 0 ends it.
void SimulateUnnamedFileRefusal(int err);

}  // namespace korv
