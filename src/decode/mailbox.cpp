// SPDX-License-Identifier: MIT
#include "decode/mailbox.h"

#include <cstring>
#include <string>

namespace korv {
namespace {

constexpr std::string_view kFromLine = "From ";
// A line read whole is looked at this far (past the boundary): enough to
// tell a line of white space from one that only starts with it.
constexpr std::size_t kProbe = 1024;

bool IsFrom(const char* s, std::size_t n) {
  return n >= kFromLine.size() && std::memcmp(s, kFromLine.data(), kFromLine.size()) == 0;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsBlank(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!IsWhite(s[i])) return false;
  return true;
}

// The decoder stops at this line by itself.
bool EndsBody(const char* s, std::size_t n, const PartBodyEnd& end) {
  const bool dashes = n >= 2 && s[0] == '-' && s[1] == '-';
  if (end.atBlankOrDashes && (dashes || IsBlank(s, n))) return true;
  const std::string_view b = end.boundary;
  if (b.empty() || !dashes || n < b.size() + 2 || std::memcmp(s + 2, b.data(), b.size()) != 0)
    return false;
  std::size_t at = b.size() + 2;
  if (n - at >= 2 && s[at] == '-' && s[at + 1] == '-') at += 2;
  return IsBlank(s + at, n - at);
}

// The length of the line end (LF or CR LF) that ends just before `at`, which
// starts a line after `start`; the input's position is left anywhere.
uint64_t LineEndBefore(TextInput& input, uint64_t start, uint64_t at) {
  if (at < start + 2) return at > start ? 1 : 0;
  char lineEnd[2] = {};
  input.Seek(at - 2);
  return input.ReadRaw(lineEnd, 2) == 2 && lineEnd[0] == '\r' && lineEnd[1] == '\n' ? 2 : 1;
}

}  // namespace

bool IsMailbox(ByteSource& file) {
  char head[5];
  return file.ReadAt(0, head, sizeof head) == static_cast<long>(sizeof head) &&
         IsFrom(head, sizeof head);
}

uint64_t NextMessageStart(TextInput& input, const PartBodyEnd& end) {
  const uint64_t start = input.Tell();
  uint64_t found = kNoMessageStart;
  bool lastEmpty = false;  // the line before the current one was empty
  // Most lines are looked at where they lie in the input's buffer.
  const auto passes = [&](const char* s, std::size_t n) {
    if (IsFrom(s, n) || EndsBody(s, n, end)) return false;
    lastEmpty = n == 0;
    return true;
  };
  std::string line;
  for (;;) {
    if (input.SkipLines(passes)) continue;
    const uint64_t at = input.Tell();
    if (!input.ReadLine(line, end.boundary.size() + kProbe)) break;
    if (IsFrom(line.data(), line.size())) {
      // The empty line a mailbox puts before a "From " line is its own, and
      // the line end before that would have been the closing boundary's, as
      // the one before any boundary is: neither is the body's.
      found = at;
      for (int i = lastEmpty ? 2 : 1; i > 0; --i) found -= LineEndBefore(input, start, found);
      break;
    }
    if (EndsBody(line.data(), line.size(), end)) break;
    lastEmpty = line.empty();
  }
  input.Seek(start);
  return found;
}

}  // namespace korv
