// SPDX-License-Identifier: MIT
#include "platform/binary_input.h"

namespace korv {

FileCause BinaryInput::Open(const std::string& path) {
  FileCause cause = FileCause::None;
  auto src = FileSource::Open(path, cause);
  if (!src) return cause;
  Attach(std::move(src));
  return FileCause::None;
}

void BinaryInput::Attach(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  pos_ = 0;
  error_ = FileCause::None;
}

std::size_t BinaryInput::Read(char* dst, std::size_t n) {
  if (!source_ || error_ != FileCause::None) return 0;
  std::size_t total = 0;
  // A short read from a regular file only happens at its end; loop anyway so
  // callers always get full blocks until the last one.
  while (total < n) {
    long r = source_->ReadAt(pos_, dst + total, n - total);
    if (r < 0) {
      error_ = source_->Cause();
      break;
    }
    if (r == 0) break;
    total += static_cast<std::size_t>(r);
    pos_ += static_cast<uint64_t>(r);
  }
  return total;
}

}  // namespace korv
