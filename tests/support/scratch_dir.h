// SPDX-License-Identifier: MIT
// A private directory for one test below $TMPDIR (or /tmp), removed with
// everything in it, and whole-file reads and writes for tests.
#pragma once

// The tests that use these work with files, so the file headers come along.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korv::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // False when no directory could be made; Path() is empty then.
  bool Ok() const { return !path_.empty(); }
  // Ends with "/".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

  // Writes `bytes` to `name` below the directory, making the folders on the
  // way; returns the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace korv::test
