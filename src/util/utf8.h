// SPDX-License-Identifier: MIT
// UTF-8 by the byte: names are cut, counted and checked without a library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

inline bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where the character holding s[at] starts: a cut there leaves every piece
// whole characters. `at` may be s.size() (it is then its own start).
inline std::size_t CharacterStart(std::string_view s, std::size_t at) {
  while (at > 0 && at < s.size() && IsUtf8Continuation(static_cast<unsigned char>(s[at]))) --at;
  return at;
}

// Whether `s` is well-formed UTF-8: no stray continuation byte, no lead byte
// without its continuations, no overlong form, no surrogate, nothing beyond
// U+10FFFF.
bool IsUtf8(std::string_view s);

// The length of the well-formed character that starts at s[at] (1 to 4), or
// 0 when none does.
std::size_t Utf8CharLength(std::string_view s, std::size_t at);

// Appends `s` to `out` with every byte that starts no well-formed character
// replaced by U+FFFD.
void AppendUtf8Replacing(std::string_view s, std::string& out);

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

}  // namespace korv
