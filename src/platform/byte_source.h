// SPDX-License-Identifier: MIT
// Random-access byte sources under the text and binary inputs: a file or, for
// tests and fuzzing, a block of memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_error.h"

namespace korv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes at `offset`; returns the count, 0 at the end,
  // -1 on a read error (see Cause()). A count below `n` does not mean the
  // end: a pipe, a network or FUSE file system may return less (ReadFull
  // asks until the request is filled).
  virtual long ReadAt(uint64_t offset, char* dst, std::size_t n) = 0;
  virtual uint64_t Size() const = 0;
  virtual FileCause Cause() const { return FileCause::None; }
  // Whether the file behind the source now holds more than Size() bytes:
  // it was written to while it was read, so data that runs into the end of
  // what is read may go on past it.
  virtual bool Grew() const { return false; }
  // A source read only once (a pipe) keeps the bytes from `offset` on
  // readable again until Release(), however far it is read past them: a
  // section read through to find its end is then decoded from its start.
  // Other sources read any offset anyway and ignore both.
  virtual void Hold(uint64_t /*offset*/) {}
  virtual void Release() {}
};

// Holds `source` (when there is one) from `offset` for as long as it lives.
class HeldFrom {
 public:
  HeldFrom(ByteSource* source, uint64_t offset) : source_(source) {
    if (source_) source_->Hold(offset);
  }
  ~HeldFrom() {
    if (source_) source_->Release();
  }
  HeldFrom(const HeldFrom&) = delete;
  HeldFrom& operator=(const HeldFrom&) = delete;

 private:
  ByteSource* source_;
};

// Reads `n` bytes at `offset`, asking again after a short read; fewer only
// at the end of the source. -1 on a read error before any byte came.
long ReadFull(ByteSource& source, uint64_t offset, char* dst, std::size_t n);

// Another source seen through, not owned: a second reader of a file already
// open, cut short by PrefixSource or the like.
class BorrowedSource : public ByteSource {
 public:
  explicit BorrowedSource(ByteSource& inner) : inner_(inner) {}
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override {
    return inner_.ReadAt(offset, dst, n);
  }
  uint64_t Size() const override { return inner_.Size(); }
  FileCause Cause() const override { return inner_.Cause(); }
  bool Grew() const override { return inner_.Grew(); }
  void Hold(uint64_t offset) override { inner_.Hold(offset); }
  void Release() override { inner_.Release(); }

 private:
  ByteSource& inner_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string data) : data_(std::move(data)) {}
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return data_.size(); }

 private:
  std::string data_;
};

// A regular file as it was when it was opened: its size then is its end.
// Bytes written after that are not read (the last line of a file still being
// written may be half there); a file that ends before that size was cut
// while it was read, which is a read error (FileCause::InputChanged). A file
// whose size was 0 is read to wherever it ends.
class FileSource : public ByteSource {
 public:
  ~FileSource() override;
  // Opens an existing file for reading. Directories and other non-regular
  // files that could block (FIFOs, devices) are refused.
  static std::unique_ptr<FileSource> Open(const std::string& path, FileCause& cause);
  // Fills the request unless the end or an error comes first: a short read
  // is asked again, EINTR retried.
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return size_; }
  FileCause Cause() const override { return cause_; }
  bool Grew() const override;

 private:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
  FileCause cause_ = FileCause::None;
};

// The first `limit` bytes of another source: a decoder handed it stops
// where the data it is to read ends.
class PrefixSource : public ByteSource {
 public:
  PrefixSource(std::unique_ptr<ByteSource> inner, uint64_t limit)
      : inner_(std::move(inner)), limit_(std::min(limit, inner_->Size())) {}
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override {
    if (offset >= limit_) return 0;
    return inner_->ReadAt(offset, dst,
                          static_cast<std::size_t>(std::min<uint64_t>(n, limit_ - offset)));
  }
  uint64_t Size() const override { return limit_; }
  FileCause Cause() const override { return inner_->Cause(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  uint64_t limit_;
};

}  // namespace korv
