// SPDX-License-Identifier: MIT
// Small text tests the scanner and the header parsers share. Letters are
// compared as ASCII letters: keywords and field names are ASCII, and the
// answer must not depend on the locale the desktop program runs in.
#pragma once

#include <cstddef>
#include <string_view>

namespace korv {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(s[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

inline std::size_t FindNoCase(std::string_view s, std::string_view what) {
  if (what.size() > s.size()) return std::string_view::npos;
  for (std::size_t p = 0; p + what.size() <= s.size(); ++p) {
    if (StartsWithNoCase(s.substr(p), what)) return p;
  }
  return std::string_view::npos;
}

// The white space Trim takes off; a line of nothing else ends a header block.
inline bool IsTrimmed(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace korv
