// SPDX-License-Identifier: MIT
#include "platform/binary_input.h"

#include <algorithm>
#include <cstring>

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
  ahead_.reset();  // sized for the file it is first used on
  aheadSize_ = aheadPos_ = aheadLen_ = 0;
  error_ = FileCause::None;
}

std::size_t BinaryInput::Read(char* dst, std::size_t n) {
  std::size_t total = std::min(n, aheadLen_ - aheadPos_);
  if (total > 0) {
    std::memcpy(dst, ahead_.get() + aheadPos_, total);
    aheadPos_ += total;
    pos_ += total;
  }
  if (total == n || !source_ || error_ != FileCause::None) return total;
  // The buffer is drained: a large read goes straight to `dst`.
  if (n - total >= kReadAhead) {
    const std::size_t k = ReadSource(dst + total, n - total, true);
    pos_ += k;
    return total + k;
  }
  // A small file needs no more than its own size of buffer.
  if (!ahead_) {
    const uint64_t left = source_->Size() > pos_ ? source_->Size() - pos_ : 0;
    aheadSize_ = static_cast<std::size_t>(std::clamp<uint64_t>(left + 1, n - total, kReadAhead));
    ahead_.reset(new char[aheadSize_]);
  }
  // Whole blocks until the last: refill while the source gives more.
  while (total < n && error_ == FileCause::None) {
    aheadPos_ = aheadLen_ = 0;
    aheadLen_ = ReadSource(ahead_.get(), aheadSize_, false);
    if (aheadLen_ == 0) break;
    const std::size_t k = std::min(n - total, aheadLen_);
    std::memcpy(dst + total, ahead_.get(), k);
    aheadPos_ = k;
    pos_ += k;
    total += k;
  }
  return total;
}

std::size_t BinaryInput::ReadSource(char* dst, std::size_t n, bool whole) {
  // The source's offset: what was handed out and what is still buffered.
  const uint64_t at = pos_ + (aheadLen_ - aheadPos_);
  std::size_t total = 0;
  // A read may come back short before the end (a pipe, a network file
  // system); a direct read asks again so that callers get full blocks until
  // the last one, a buffer refill takes what one read gives.
  while (total < n) {
    long r = source_->ReadAt(at + total, dst + total, n - total);
    if (r < 0) {
      error_ = source_->Cause() != FileCause::None ? source_->Cause() : FileCause::HardIO;
      break;
    }
    if (r == 0) break;
    total += static_cast<std::size_t>(r);
    if (!whole) break;
  }
  return total;
}

}  // namespace korv
