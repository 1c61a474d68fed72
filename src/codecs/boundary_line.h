// SPDX-License-Identifier: MIT
// The line that ends a MIME part's body: "--BOUNDARY" or "--BOUNDARY--",
// blanks and tabs after it allowed, as every body decoder that reads up to
// a boundary recognises it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace korv {

// Whether the `n` characters at `line` (without the line end) are a
// boundary line of `boundary`; never for an empty boundary.
inline bool IsBoundaryLine(const char* line, std::size_t n, std::string_view boundary) {
  if (boundary.empty() || n < boundary.size() + 2) return false;
  if (line[0] != '-' || line[1] != '-') return false;
  if (std::memcmp(line + 2, boundary.data(), boundary.size()) != 0) return false;
  std::size_t at = boundary.size() + 2;
  if (n - at >= 2 && line[at] == '-' && line[at + 1] == '-') at += 2;
  while (at < n && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at == n;
}

// Whether the line ends a body: its own boundary's line or that of a body
// around it (an inner body that never closes ends with the outer one).
inline bool EndsBody(const char* line, std::size_t n, std::string_view boundary,
                     std::span<const std::string> enclosing) {
  if (n < 2 || line[0] != '-' || line[1] != '-') return false;
  if (IsBoundaryLine(line, n, boundary)) return true;
  return std::any_of(enclosing.begin(), enclosing.end(),
                     [&](const std::string& b) { return IsBoundaryLine(line, n, b); });
}

}  // namespace korv
