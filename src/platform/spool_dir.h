// SPDX-License-Identifier: MIT
// A private directory in $TMPDIR for files that arrive while a run reads
// them (the messages fetched from a mail server). A file is written under a
// name of its own and only renamed to the name it is read by once whole, so
// that a reader never opens one cut short. Everything goes with the object.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korv {

class SpoolDir {
 public:
  SpoolDir() = default;
  ~SpoolDir();
  SpoolDir(const SpoolDir&) = delete;
  SpoolDir& operator=(const SpoolDir&) = delete;

  // Makes the directory, mode 0700; false when it can't be made.
  bool Create();
  // Ends with "/"; empty before Create.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// One file being written in a spool directory.
class SpoolFile {
 public:
  SpoolFile() = default;
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Creates `path` (which must not exist), mode 0600.
  bool Create(const std::string& path);
  // Gathered into large writes: callers hand over a line at a time.
  bool Write(const char* p, std::size_t n);
  // Closes the file and renames it to `finalPath`; false (and the file
  // removed) when it could not be written whole.
  bool Commit(const std::string& finalPath);
  // Closes and removes it.
  void Discard();

 private:
  bool Flush();

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::vector<char> buf_;
};

}  // namespace korv
