// SPDX-License-Identifier: MIT
#include "decode/mailbox.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korv {
namespace {

constexpr std::string_view kFromLine = "From ";
constexpr std::string_view kNewFromLine = "\nFrom ";

bool IsFrom(const char* s, std::size_t n) {
  return n >= kFromLine.size() && std::memcmp(s, kFromLine.data(), kFromLine.size()) == 0;
}

// Where "\nFrom " first is in bytes[0, n); n when nowhere. Every byte of a
// part in a mailbox passes here, so sixteen pairs of a line feed and an "F"
// are looked for at a time.
std::size_t FindNewFrom(const char* bytes, std::size_t n) {
  std::size_t i = 0;
  const auto isNewFrom = [&](std::size_t at) {
    return at + kNewFromLine.size() <= n &&
           std::memcmp(bytes + at, kNewFromLine.data(), kNewFromLine.size()) == 0;
  };
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i f = _mm_set1_epi8('F');
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
    auto pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(next, f))));
    for (; pairs; pairs &= pairs - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(pairs));
      if (isNewFrom(at)) return at;
    }
  }
#endif
  for (; i < n; ++i)
    if (bytes[i] == '\n' && isNewFrom(i)) return i;
  return n;
}

}  // namespace

bool IsMailbox(ByteSource& file) {
  char head[5];
  return ReadFull(file, 0, head, sizeof head) == static_cast<long>(sizeof head) &&
         IsFrom(head, sizeof head);
}

UpToNextMessage::UpToNextMessage(std::unique_ptr<ByteSource> mailbox, uint64_t bodyStart)
    : mailbox_(std::move(mailbox)), start_(bodyStart), limit_(mailbox_->Size()) {
  char head[5];
  if (ReadFull(*mailbox_, start_, head, sizeof head) == static_cast<long>(sizeof head) &&
      IsFrom(head, sizeof head)) {
    found_ = true;
    limit_ = start_;
  }
}

long UpToNextMessage::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  if (offset >= limit_) return 0;
  n = static_cast<std::size_t>(std::min<uint64_t>(n, limit_ - offset));
  const long got = mailbox_->ReadAt(offset, dst, n);
  if (got <= 0) return got;
  if (!found_) Look(offset, dst, static_cast<std::size_t>(got));
  if (offset >= limit_) return 0;
  return static_cast<long>(std::min<uint64_t>(static_cast<uint64_t>(got), limit_ - offset));
}

// Finds a "From " line that starts within bytes[1, n + 4]: one that starts
// later is found by a later read, and its end then lies past these bytes.
void UpToNextMessage::Look(uint64_t offset, const char* bytes, std::size_t n) {
  const std::size_t at = FindNewFrom(bytes, n);
  if (at < n && at + kNewFromLine.size() <= n) {
    EndBefore(offset + at + 1);
    return;
  }
  // Where the last bytes and the next ones meet.
  constexpr std::size_t kTail = kNewFromLine.size() - 1;
  char seam[2 * kNewFromLine.size() + 2];
  const std::size_t tail = std::min(n, kTail);
  std::memcpy(seam, bytes + n - tail, tail);
  const long next = ReadFull(*mailbox_, offset + n, seam + tail, sizeof seam - tail);
  const std::size_t len = tail + static_cast<std::size_t>(std::max(next, 0L));
  const std::size_t hit = FindNewFrom(seam, len);
  if (hit < len) EndBefore(offset + n - tail + hit + 1);
}

void UpToNextMessage::EndBefore(uint64_t fromLine) {
  found_ = true;
  // The four bytes before the line: at most an empty line and a line end.
  char before[4] = {};
  const uint64_t from = std::max<uint64_t>(start_, fromLine >= 4 ? fromLine - 4 : 0);
  const auto have = static_cast<std::size_t>(fromLine - from);
  if (ReadFull(*mailbox_, from, before + 4 - have, have) != static_cast<long>(have)) {
    limit_ = fromLine;
    return;
  }
  uint64_t end = fromLine;
  std::size_t i = 4;  // before[i - 1] is the byte before `end`
  const auto lineEnd = [&] {
    if (i > 4 - have && before[i - 1] == '\n') {
      --i;
      if (i > 4 - have && before[i - 1] == '\r') --i;
    }
    end = fromLine - (4 - i);
  };
  lineEnd();
  // An empty line: the mailbox's own; then the line end before it.
  if (end > start_ && i > 4 - have && before[i - 1] == '\n') lineEnd();
  limit_ = std::max(end, start_);
}

}  // namespace korv
