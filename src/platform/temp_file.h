// SPDX-License-Identifier: MIT
// Temporary files: "_qz" + five digits + a random number + ".tmp" in $TMPDIR
// (or /tmp), created atomically with mode 0600, and the private copies read
// in place of an input (standard input, a converted text, the clipboard's
// text), which no kill of the program leaves behind.
#pragma once

#include <string>

#include "platform/random.h"

namespace korv {

// Creates the first free candidate name, never opening or following an entry
// that is already there. On success `path` names a new empty file owned by
// this process and `fd` is open on it for writing; the caller closes it.
// False when no candidate could be created (`path` is then empty).
bool MakeTempFileName(Random& random, std::string& path, int& fd);

// $TMPDIR when set and not empty, else "/tmp/"; always ends with "/".
std::string TempDirectory();

// A private copy in TempDirectory() that has no name while it is written and
// read: a file made without one (O_TMPFILE), or one whose name is removed as
// soon as it is open, so that no kill leaves it behind. It is read by the
// name of the descriptor this object holds ("/proc/self/fd/N"), which opens
// it again for as long as the object lives, and it is gone with the object.
// Where the system can't open a file by its descriptor's name, the copy keeps
// its name until the object goes.
class PrivateCopy {
 public:
  PrivateCopy() = default;
  ~PrivateCopy();
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;

  // Makes the copy, without a name where the file system allows. False when
  // none could be made.
  bool Create(Random& random);
  // Makes it under a free "_qz" name (MakeTempFileName), which is removed at
  // once but stays known as Name(): the name the user is shown for it.
  bool CreateNamed(Random& random);
  // A new descriptor for writing the copy, which the caller closes (hand it
  // to FileOutput::Adopt); -1 when there is no copy.
  int Writer() const;
  // Opens the copy again for reading; empty when there is none.
  const std::string& Path() const { return path_; }
  // The name it was made under; empty for one made without a name.
  const std::string& Name() const { return name_; }

 private:
  bool Hold(int fd, std::string name);

  int fd_ = -1;
  std::string path_;
  std::string name_;
  bool nameKept_ = false;  // removed with the object, not at once
};

}  // namespace korv
