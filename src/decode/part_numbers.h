// SPDX-License-Identifier: MIT
// The part numbers a set lacks. A total comes from the input and may be in
// the billions, so the missing numbers are counted, and only the first few
// listed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korv {

struct MissingParts {
  std::vector<uint32_t> first;  // the lowest missing numbers, ascending
  uint64_t count = 0;           // how many of 1..total are missing in all
};

// Which of 1..total are not among `have` (any order, repeats allowed): the
// first `most` of them and their count.
inline MissingParts FindMissingParts(std::vector<uint32_t> have, uint32_t total, std::size_t most) {
  std::erase_if(have, [&](uint32_t n) { return n < 1 || n > total; });
  std::sort(have.begin(), have.end());
  have.erase(std::unique(have.begin(), have.end()), have.end());
  MissingParts m;
  m.count = total - have.size();
  std::size_t h = 0;
  for (uint64_t n = 1; n <= total && m.first.size() < most; ++n) {
    if (h < have.size() && have[h] == n) {
      ++h;
      continue;
    }
    m.first.push_back(static_cast<uint32_t>(n));
  }
  return m;
}

}  // namespace korv
