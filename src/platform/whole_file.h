// SPDX-License-Identifier: MIT
// Reading a small file whole: a settings file, or a file read back through a
// descriptor of our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv {

enum class WholeFileResult : uint8_t {
  Read,        // the text holds the whole file
  Missing,     // nothing at the path
  NotRegular,  // a FIFO, device, directory or socket (a link is followed first)
  TooLarge,    // more than the limit
  Failed,      // it could not be opened or read
};

// Reads the regular file at `path` when it holds at most `maxBytes` bytes.
// Never blocks on a FIFO and never reads a device, so a settings file that
// is a link to /dev/zero or a pipe costs nothing.
WholeFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text);

// A second descriptor on an open file, so that what was written through the
// first one can be read back without opening the name again (which someone
// could have replaced meanwhile).
class FileReadBack {
 public:
  explicit FileReadBack(int fd);
  ~FileReadBack();
  FileReadBack(const FileReadBack&) = delete;
  FileReadBack& operator=(const FileReadBack&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The file's length now; false when it can't be told.
  bool Size(uint64_t& size) const;
  // Reads `size` bytes from the start of the file into `buffer`; false on a
  // read error or when the file is shorter.
  bool ReadAll(char* buffer, std::size_t size) const;

 private:
  int fd_ = -1;
};

}  // namespace korv
