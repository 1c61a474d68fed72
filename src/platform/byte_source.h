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
  // -1 on a read error (see Cause()).
  virtual long ReadAt(uint64_t offset, char* dst, std::size_t n) = 0;
  virtual uint64_t Size() const = 0;
  virtual FileCause Cause() const { return FileCause::None; }
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string data) : data_(std::move(data)) {}
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return data_.size(); }

 private:
  std::string data_;
};

class FileSource : public ByteSource {
 public:
  ~FileSource() override;
  // Opens an existing file for reading. Directories and other non-regular
  // files that could block (FIFOs, devices) are refused.
  static std::unique_ptr<FileSource> Open(const std::string& path, FileCause& cause);
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return size_; }
  FileCause Cause() const override { return cause_; }

 private:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
  uint64_t end_ = UINT64_MAX;  // where a short read found the end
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
