// SPDX-License-Identifier: MIT
#include "platform/text_input.h"

#include <algorithm>
#include <cstring>

namespace korv {

TextInput::TextInput(std::size_t bufferSize)
    : readSize_(std::max<std::size_t>(bufferSize, 1)),
      bufferSize_(std::max<std::size_t>(bufferSize, 2)),
      capacity_(0) {}  // the buffer is made when a source is attached

TextInput::~TextInput() = default;

FileCause TextInput::Open(const std::string& path) {
  FileCause cause = FileCause::None;
  auto src = FileSource::Open(path, cause);
  if (!src) return cause;
  Attach(std::move(src));
  path_ = path;
  return FileCause::None;
}

void TextInput::Attach(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  path_.clear();
  // A small file takes a buffer of its own size, not the full one: a list
  // of thousands of small files then costs no large allocation apiece.
  const uint64_t want = std::min<uint64_t>(bufferSize_, source_ ? source_->Size() + 2 : 2);
  if (!buf_ || (want != capacity_ && (want > capacity_ || capacity_ > kSmallBuffer))) {
    capacity_ = static_cast<std::size_t>(std::max<uint64_t>(want, 2));
    buf_.reset(new char[capacity_]);
  }
  bufStart_ = 0;
  bufLen_ = 0;
  bufPos_ = 0;
  error_ = FileCause::None;
}

void TextInput::Close() {
  source_.reset();
  path_.clear();
  bufStart_ = bufLen_ = bufPos_ = 0;
}

bool TextInput::Ensure(std::size_t need) {
  if (bufLen_ - bufPos_ >= need) return true;
  if (!source_ || error_ != FileCause::None) return false;
  std::size_t rem = bufLen_ - bufPos_;
  if (bufPos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + bufPos_, rem);
    bufStart_ += bufPos_;
    bufPos_ = 0;
    bufLen_ = rem;
  }
  while (bufLen_ < need) {
    std::size_t want = std::min(readSize_, capacity_ - bufLen_);
    long r = source_->ReadAt(bufStart_ + bufLen_, buf_.get() + bufLen_, want);
    if (r < 0) {
      error_ = source_->Cause();
      if (error_ == FileCause::None) error_ = FileCause::HardIO;
      break;
    }
    if (r == 0) break;
    bufLen_ += static_cast<std::size_t>(r);
  }
  return bufLen_ - bufPos_ >= need;
}

bool TextInput::AtEnd() { return !Ensure(1); }

bool TextInput::ReadLine(std::string& line, std::size_t maxLen) {
  line.clear();
  if (!Ensure(1)) return false;
  uint64_t rawLen = 0;
  bool lastCR = false;
  while (Ensure(1)) {
    const char* p = buf_.get() + bufPos_;
    std::size_t avail = bufLen_ - bufPos_;
    const char* q = static_cast<const char*>(std::memchr(p, '\n', avail));
    std::size_t k = q ? static_cast<std::size_t>(q - p) : avail;
    if (k > 0) {
      lastCR = p[k - 1] == '\r';
      if (line.size() < maxLen) line.append(p, std::min(k, maxLen - line.size()));
      rawLen += k;
    }
    bufPos_ += k;
    if (q) {
      ++bufPos_;
      // The CR of a CR LF pair belongs to the line end, not to the line.
      if (lastCR && rawLen <= maxLen) line.pop_back();
      return true;
    }
  }
  return true;  // the last line of a file without a final line end
}

bool TextInput::ReadPiece(char* dst, std::size_t max, std::size_t& len, bool& ended) {
  len = 0;
  ended = false;
  if (!Ensure(1)) return false;
  for (;;) {
    if (!Ensure(1)) {
      ended = true;
      return true;
    }
    const char* p = buf_.get() + bufPos_;
    std::size_t avail = bufLen_ - bufPos_;
    if (len == max) {
      // Full piece: it ends the line only if a line end follows.
      if (p[0] == '\n') {
        ++bufPos_;
        ended = true;
      } else if (p[0] == '\r' && Ensure(2) && buf_[bufPos_ + 1] == '\n') {
        bufPos_ += 2;
        ended = true;
      }
      return true;
    }
    std::size_t n = std::min(avail, max - len);
    const char* q = static_cast<const char*>(std::memchr(p, '\n', n));
    if (q) {
      std::size_t k = static_cast<std::size_t>(q - p);
      std::memcpy(dst + len, p, k);
      len += k;
      bufPos_ += k + 1;
      if (k > 0 && p[k - 1] == '\r') --len;
      ended = true;
      return true;
    }
    std::size_t k = n;
    if (p[k - 1] == '\r') --k;  // maybe half of a CR LF: decide with the next byte at hand
    if (k > 0) {
      std::memcpy(dst + len, p, k);
      len += k;
      bufPos_ += k;
      continue;
    }
    if (Ensure(2) && buf_[bufPos_ + 1] == '\n') {
      bufPos_ += 2;
      ended = true;
      return true;
    }
    dst[len++] = '\r';  // a lone CR is an ordinary character
    ++bufPos_;
  }
}

bool TextInput::PeekPiece(std::size_t max, const char*& piece, std::size_t& len, bool& ended) {
  len = 0;
  ended = false;
  piece = nullptr;
  // The piece and its line end must lie in the buffer together.
  const std::size_t need = max + 2;
  if (bufLen_ - bufPos_ < need) {
    if (capacity_ < need) {
      std::unique_ptr<char[]> bigger(new char[need]);
      if (bufLen_ > bufPos_) std::memcpy(bigger.get(), buf_.get() + bufPos_, bufLen_ - bufPos_);
      bufStart_ += bufPos_;
      bufLen_ -= bufPos_;
      bufPos_ = 0;
      buf_ = std::move(bigger);
      capacity_ = need;
    }
    Ensure(need);  // fewer only at the end of the input (or after a read error)
  }
  const std::size_t avail = bufLen_ - bufPos_;
  if (avail == 0) return false;
  const char* p = buf_.get() + bufPos_;
  piece = p;
  const auto* q = static_cast<const char*>(std::memchr(p, '\n', std::min(avail, need)));
  std::size_t n;      // the line's characters at hand, without a CR of CR LF
  std::size_t taken;  // with the line end
  if (q) {
    const std::size_t i = static_cast<std::size_t>(q - p);
    n = i > 0 && p[i - 1] == '\r' ? i - 1 : i;
    taken = i + 1;
  } else {
    // No line feed in reach: a longer line, or the last line of the input.
    n = avail;
    taken = avail;
  }
  if (n <= max) {
    len = n;
    ended = true;
    bufPos_ += taken;
  } else {
    len = max;
    bufPos_ += max;
  }
  return true;
}

std::size_t TextInput::ReadRaw(char* dst, std::size_t n) {
  std::size_t total = 0;
  while (total < n && Ensure(1)) {
    std::size_t k = std::min(n - total, bufLen_ - bufPos_);
    std::memcpy(dst + total, buf_.get() + bufPos_, k);
    bufPos_ += k;
    total += k;
  }
  return total;
}

void TextInput::Seek(uint64_t position) {
  if (position >= bufStart_ && position <= bufStart_ + bufLen_) {
    bufPos_ = static_cast<std::size_t>(position - bufStart_);
    return;
  }
  bufStart_ = position;
  bufLen_ = 0;
  bufPos_ = 0;
}

}  // namespace korv
