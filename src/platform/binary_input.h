// SPDX-License-Identifier: MIT
// An input read as raw bytes from its start (the encoders' input). Small
// reads are served from a read-ahead buffer, so that an encoder taking a few
// hundred bytes at a time costs one system call per 64 KiB, not per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace korv {

class BinaryInput {
 public:
  static constexpr std::size_t kReadAhead = 64 * 1024;

  FileCause Open(const std::string& path);
  void Attach(std::unique_ptr<ByteSource> source);
  void Close() { source_.reset(); }
  bool IsOpen() const { return source_ != nullptr; }
  // Up to n bytes; 0 at the end (or after a read error, see ErrorCause()).
  std::size_t Read(char* dst, std::size_t n);
  uint64_t Length() const { return source_ ? source_->Size() : 0; }
  uint64_t Tell() const { return pos_; }
  FileCause ErrorCause() const { return error_; }

 private:
  // Reads at the source's offset behind what is buffered: up to `n` bytes,
  // all of them unless the input ends first when `whole` is set, else what
  // one read gives. 0 at the end or on a read error.
  std::size_t ReadSource(char* dst, std::size_t n, bool whole);

  std::unique_ptr<ByteSource> source_;
  uint64_t pos_ = 0;  // offset of the next byte handed out
  std::unique_ptr<char[]> ahead_;
  std::size_t aheadSize_ = 0;
  std::size_t aheadPos_ = 0;
  std::size_t aheadLen_ = 0;
  FileCause error_ = FileCause::None;
};

}  // namespace korv
