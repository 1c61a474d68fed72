// SPDX-License-Identifier: MIT
// Positions in a list, found by a 64-bit hash of what they hold: the lookups
// that are made for every section or part (a target by its id, a part by
// where it was read) cost the same however long the list is. Keys of
// different things may share a hash, so the caller checks each position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace korv {

class KeyIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Add(uint64_t hash, std::size_t at) { map_.emplace(hash, at); }
  // The lowest position under `hash` that `fits` accepts; kNone when none.
  template <class Fits>
  std::size_t Lowest(uint64_t hash, Fits&& fits) const {
    std::size_t best = kNone;
    const auto [from, to] = map_.equal_range(hash);
    for (auto it = from; it != to; ++it)
      if (it->second < best && fits(it->second)) best = it->second;
    return best;
  }
  // Each position under `hash`, in no particular order.
  template <class Take>
  void Each(uint64_t hash, Take&& take) const {
    const auto [from, to] = map_.equal_range(hash);
    for (auto it = from; it != to; ++it) take(it->second);
  }
  void clear() { map_.clear(); }

 private:
  std::unordered_multimap<uint64_t, std::size_t> map_;
};

// The hash of a text and a number, for a KeyIndex.
inline uint64_t KeyHash(std::string_view text, uint64_t number = 0) {
  return std::hash<std::string_view>()(text) * 0x9E3779B97F4A7C15ull ^ number;
}

}  // namespace korv
