// SPDX-License-Identifier: MIT
// Reading the small files of a long list ahead of their turn, on a thread of
// their own. With thousands of small inputs most of the time goes to opening
// and reading them; done ahead, it overlaps the writing of the outputs.
//
// A file's bytes are handed over only if nothing this process did since the
// file was opened can have changed what its path names (entry_changes.h):
// otherwise, and for a file that is large, missing or unreadable, the caller
// opens it at its turn as it always would, and meets the same errors.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_source.h"

namespace korv {

class InputPrefetch {
 public:
  // Files larger than this are read at their turn.
  static constexpr std::size_t kLargestFile = 1024 * 1024;
  // How far the reading runs ahead: files, and bytes held.
  static constexpr std::size_t kWindowFiles = 256;
  static constexpr std::size_t kWindowBytes = 4 * 1024 * 1024;
  // Shorter lists are not worth a thread.
  static constexpr std::size_t kFewestFiles = 8;

  // Starts reading `paths` from the first. The list itself is only ever
  // looked at on the calling thread, here and in Take (the reader gets
  // copies of the paths), so it may grow meanwhile like any list the
  // caller walks.
  explicit InputPrefetch(const std::vector<std::string>& paths);
  ~InputPrefetch();
  InputPrefetch(const InputPrefetch&) = delete;
  InputPrefetch& operator=(const InputPrefetch&) = delete;

  // The bytes of `paths[i]` when they were read ahead and still stand for
  // the file; null otherwise. Calls go up the list: what lies before `i` is
  // dropped.
  std::unique_ptr<ByteSource> Take(std::size_t i);

 private:
  struct Slot {
    std::size_t index = 0;
    uint64_t changes = 0;  // the change count when the file was opened
    std::string path;
    std::string data;
  };
  struct Wanted {
    std::size_t index;
    std::string path;
  };
  void ReadAhead();
  // Reads one file whole into `slot`; false when it is not to be kept.
  static bool ReadOne(const Wanted& file, Slot& slot);
  // Hands the reader the paths up to a window past `taken_` once half of
  // the window is used up, so that it is woken once for many files.
  void TopUp();

  const std::vector<std::string>& paths_;
  std::size_t queued_ = 0;  // the next entry to hand the reader (caller's thread)
  std::mutex mutex_;
  std::condition_variable room_;     // the reader waits here for work and room
  std::condition_variable read_;     // the taker waits here for the entry being read
  std::deque<Wanted> todo_;          // to be read, in list order
  std::deque<Slot> slots_;           // read ahead, in list order
  std::size_t taken_ = 0;            // entries before this one are not wanted any more
  std::size_t inFlight_ = SIZE_MAX;  // the entry being read now
  std::size_t held_ = 0;             // bytes in `slots_`
  bool readerWaits_ = false;
  bool takerWaits_ = false;
  bool stop_ = false;
  std::thread reader_;
};

}  // namespace korv
