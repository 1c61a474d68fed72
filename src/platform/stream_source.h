// SPDX-License-Identifier: MIT
// An input that can be read only once, from where it stands (standard input
// on a pipe), as a ByteSource. The last bytes read are kept in a window of
// memory, which serves what the decode run reads again (a line looked at
// twice, the end of the text read once more, what a part's reader read ahead
// of its decoder): memory stays at the window's size whatever the input's.
// Bytes held (ByteSource::Hold) that leave the window go to a file without a
// name in the directory given, the output directory, and are read back from
// there until they are released. Anything else asked for again is a read
// error (FileCause::ReadOnce), never other bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace korv {

class StreamSource : public ByteSource {
 public:
  static constexpr std::size_t kWindow = 4 * 1024 * 1024;

  // Reads `fd`, which stays open and the caller's. `holdDirectory` is where
  // held bytes go once they leave the window; empty: nowhere, they are lost.
  StreamSource(int fd, std::string holdDirectory, std::size_t window = kWindow);
  ~StreamSource() override;
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  // The count read so far and a far-off end until the input's end was met;
  // from then on its length.
  uint64_t Size() const override;
  FileCause Cause() const override { return cause_; }
  void Hold(uint64_t offset) override;
  void Release() override;

  // Whether descriptor `fd` is one this source is for: anything but a
  // regular file (which is read at any offset as it is).
  static bool NeedsStream(int fd);

 private:
  // Reads more of the input into the window, making room first; false at
  // the end or on a read error.
  bool ReadMore();
  // Drops the window's first `k` bytes, into the hold file when they are held.
  void Drop(std::size_t k);
  bool KeepHeld(const char* p, std::size_t n);
  long ReadHeld(uint64_t offset, char* dst, std::size_t n);

  int fd_;
  std::string holdDirectory_;
  std::size_t capacity_;
  std::unique_ptr<char[]> window_;
  uint64_t start_ = 0;  // offset of window_[0]
  std::size_t length_ = 0;
  bool ended_ = false;
  FileCause cause_ = FileCause::None;
  int holds_ = 0;  // Hold calls not yet released
  uint64_t heldFrom_ = 0;
  int heldFd_ = -1;  // the held bytes that left the window, from heldFrom_
  uint64_t heldLength_ = 0;
  bool heldLost_ = false;  // the hold file could not be made or written
};

}  // namespace korv
