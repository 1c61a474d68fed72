// SPDX-License-Identifier: MIT
// The part numbers a set holds and those it lacks. A total comes from the
// input and may be in the billions, so the missing numbers are counted, and
// only the first few listed; a set may hold a million parts, so adding and
// looking up a number cost the same however many there are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/key_index.h"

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

// Part numbers, each kept once, in the order first added. The numbers a set
// of parts uses are dense from 1 up: those below kDense are bits, the rare
// larger ones (a hostile header) are found by a hash.
class PartSet {
 public:
  // False when `n` was there already.
  bool Add(uint32_t n) {
    if (n < kDense) {
      const std::size_t word = n / 64;
      if (word >= bits_.size()) bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
      const uint64_t bit = uint64_t{1} << (n % 64);
      if (bits_[word] & bit) return false;
      bits_[word] |= bit;
    } else if (Contains(n)) {
      return false;
    } else {
      large_.Add(n, order_.size());
    }
    order_.push_back(n);
    if (n >= 1 && n <= countedTotal_) ++inCounted_;
    return true;
  }
  bool Contains(uint32_t n) const {
    if (n < kDense) {
      const std::size_t word = n / 64;
      return word < bits_.size() && (bits_[word] >> (n % 64) & 1) != 0;
    }
    return large_.Lowest(n, [&](std::size_t at) { return order_[at] == n; }) != KeyIndex::kNone;
  }
  // Every number of 1..total is in (false for a total of 0).
  bool HasAll(uint32_t total) const {
    if (total == 0 || order_.size() < total) return false;
    if (total != countedTotal_) {
      // Counted once per total: a set asked again and again costs nothing more.
      countedTotal_ = total;
      inCounted_ = static_cast<std::size_t>(std::count_if(
          order_.begin(), order_.end(), [&](uint32_t n) { return n >= 1 && n <= total; }));
    }
    return inCounted_ == total;
  }
  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  std::vector<uint32_t>::const_iterator begin() const { return order_.begin(); }
  std::vector<uint32_t>::const_iterator end() const { return order_.end(); }
  const std::vector<uint32_t>& InOrder() const { return order_; }

 private:
  static constexpr uint32_t kDense = uint32_t{1} << 24;
  std::vector<uint64_t> bits_;
  KeyIndex large_;  // into order_
  std::vector<uint32_t> order_;
  mutable uint32_t countedTotal_ = 0;
  mutable std::size_t inCounted_ = 0;
};

// FindMissingParts for a PartSet: it stops after the first `most` missing
// numbers, so a long set costs one pass at most.
inline MissingParts FindMissingParts(const PartSet& have, uint32_t total, std::size_t most) {
  MissingParts m;
  std::size_t in = 0;
  for (uint32_t n : have) in += n >= 1 && n <= total ? 1 : 0;
  m.count = total - in;
  for (uint64_t n = 1; n <= total && m.first.size() < most && m.first.size() < m.count; ++n)
    if (!have.Contains(static_cast<uint32_t>(n))) m.first.push_back(static_cast<uint32_t>(n));
  return m;
}

}  // namespace korv
