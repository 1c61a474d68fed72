// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace korv {

// The value of a hexadecimal digit, either case; -1 for any other byte.
inline constexpr std::array<int8_t, 256> kHexDigitValue = [] {
  std::array<int8_t, 256> v{};
  v.fill(-1);
  for (int c = '0'; c <= '9'; ++c) v[c] = static_cast<int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) v[c] = static_cast<int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) v[c] = static_cast<int8_t>(c - 'a' + 10);
  return v;
}();

}  // namespace korv
