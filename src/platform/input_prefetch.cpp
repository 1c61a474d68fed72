// SPDX-License-Identifier: MIT
#include "platform/input_prefetch.h"

#include <algorithm>
#include <system_error>

#include "platform/entry_changes.h"
#include "platform/thread_name.h"

namespace korv {

InputPrefetch::InputPrefetch(const std::vector<std::string>& paths) : paths_(paths) {
  if (paths_.size() < kFewestFiles) return;
  try {
    reader_ = std::thread([this] { ReadAhead(); });
  } catch (const std::system_error&) {
    // No thread: every file is read at its turn.
  }
}

InputPrefetch::~InputPrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  if (reader_.joinable()) reader_.join();
}

bool InputPrefetch::ReadOne(std::size_t i, Slot& slot) const {
  slot.index = i;
  // Taken before the open: a change that begins after this moves the count,
  // and one that ended before it is seen by the open.
  slot.changes = EntryChanges();
  FileCause cause = FileCause::None;
  std::unique_ptr<FileSource> file = FileSource::Open(paths_[i], cause);
  if (!file || file->Size() > kLargestFile) return false;
  // One byte more than the size tells a file that grew since it was looked at.
  slot.data.resize(static_cast<std::size_t>(file->Size()) + 1);
  std::size_t got = 0;
  while (got < slot.data.size()) {
    const long r = file->ReadAt(got, slot.data.data() + got, slot.data.size() - got);
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (got > file->Size()) return false;
  slot.data.resize(got);
  return true;
}

void InputPrefetch::ReadAhead() {
  NameThisThread("korv32-read");
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      readerWaits_ = true;
      room_.wait(lock, [this] {
        const std::size_t at = std::max(next_, taken_);
        return stop_ || at >= paths_.size() || (at - taken_ < kWindowFiles && held_ < kWindowBytes);
      });
      readerWaits_ = false;
      i = std::max(next_, taken_);
      if (stop_ || i >= paths_.size()) return;
      next_ = i + 1;
      inFlight_ = i;
    }
    Slot slot;
    const bool keep = ReadOne(i, slot);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      inFlight_ = SIZE_MAX;
      if (keep && i >= taken_) {
        held_ += slot.data.size();
        slots_.push_back(std::move(slot));
      }
      wake = takerWaits_;
    }
    if (wake) read_.notify_one();
  }
}

std::unique_ptr<ByteSource> InputPrefetch::Take(std::size_t i) {
  if (!reader_.joinable()) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // The entry being read now is waited for; one the reader has not reached
  // is left to the caller (and passed over by the reader).
  if (inFlight_ == i) {
    takerWaits_ = true;
    read_.wait(lock, [&] { return inFlight_ != i; });
    takerWaits_ = false;
  }
  std::unique_ptr<ByteSource> source;
  while (!slots_.empty() && slots_.front().index <= i) {
    Slot& front = slots_.front();
    held_ -= front.data.size();
    if (front.index == i && front.changes == EntryChanges())
      source = std::make_unique<MemorySource>(std::move(front.data));
    slots_.pop_front();
  }
  taken_ = std::max(taken_, i + 1);
  // A waiting reader is woken once half the window is free again, not for
  // every file taken: each wake costs system calls of its own.
  const bool wake = readerWaits_ && slots_.size() <= kWindowFiles / 2 && held_ <= kWindowBytes / 2;
  lock.unlock();
  if (wake) room_.notify_one();
  return source;
}

}  // namespace korv
