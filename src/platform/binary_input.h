// SPDX-License-Identifier: MIT
// An input read as raw bytes from its start (the encoders' input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace korv {

class BinaryInput {
 public:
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
  std::unique_ptr<ByteSource> source_;
  uint64_t pos_ = 0;
  FileCause error_ = FileCause::None;
};

}  // namespace korv
