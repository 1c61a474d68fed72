// SPDX-License-Identifier: MIT
#include "platform/input_prefetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "platform/entry_changes.h"
#include "platform/thread_name.h"

namespace korv {
namespace {

// A file's bytes as they were read ahead. Whether the file was written to
// since is asked of the file by its name: the one it was read from is
// closed by now.
class ReadAheadSource : public MemorySource {
 public:
  ReadAheadSource(std::string data, std::string path)
      : MemorySource(std::move(data)), path_(std::move(path)) {}
  bool Grew() const override {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > Size();
  }

 private:
  std::string path_;
};

}  // namespace

InputPrefetch::InputPrefetch(const std::vector<std::string>& paths) : paths_(paths) {
  if (paths_.size() < kFewestFiles) return;
  TopUp();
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

void InputPrefetch::TopUp() {
  if (queued_ - std::min(queued_, taken_) > kWindowFiles / 2) return;
  queued_ = std::max(queued_, taken_);
  for (; queued_ < paths_.size() && queued_ < taken_ + kWindowFiles; ++queued_)
    todo_.push_back({queued_, paths_[queued_]});
}

bool InputPrefetch::ReadOne(const Wanted& file, Slot& slot) {
  slot.index = file.index;
  slot.path = file.path;
  // Taken before the open: a change that begins after this moves the count,
  // and one that ended before it is seen by the open.
  slot.changes = EntryChanges();
  FileCause cause = FileCause::None;
  std::unique_ptr<FileSource> source = FileSource::Open(file.path, cause);
  if (!source || source->Size() > kLargestFile) return false;
  // One byte more than the size tells a file of size 0 that holds more; one
  // that was written to while it was read is read at its turn.
  slot.data.resize(static_cast<std::size_t>(source->Size()) + 1);
  std::size_t got = 0;
  while (got < slot.data.size()) {
    const long r = source->ReadAt(got, slot.data.data() + got, slot.data.size() - got);
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (got > source->Size() || source->Grew()) return false;
  slot.data.resize(got);
  return true;
}

void InputPrefetch::ReadAhead() {
  NameThisThread("korv32-read");
  for (;;) {
    Wanted file;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      readerWaits_ = true;
      room_.wait(lock, [this] { return stop_ || (!todo_.empty() && held_ < kWindowBytes); });
      readerWaits_ = false;
      if (stop_) return;
      file = std::move(todo_.front());
      todo_.pop_front();
      inFlight_ = file.index;
    }
    Slot slot;
    const bool keep = ReadOne(file, slot);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      inFlight_ = SIZE_MAX;
      if (keep && file.index >= taken_) {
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
  // is left to the caller.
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
      source = std::make_unique<ReadAheadSource>(std::move(front.data), std::move(front.path));
    slots_.pop_front();
  }
  while (!todo_.empty() && todo_.front().index <= i) todo_.pop_front();
  taken_ = std::max(taken_, i + 1);
  TopUp();
  // A waiting reader is woken once there is work and half the window is
  // free, not for every file taken: each wake costs system calls of its own.
  const bool wake = readerWaits_ && !todo_.empty() && held_ <= kWindowBytes / 2;
  lock.unlock();
  if (wake) room_.notify_one();
  return source;
}

}  // namespace korv
