// SPDX-License-Identifier: MIT
#include "decode/yenc_sets.h"

#include <algorithm>

namespace korv {

bool YencSet::IsComplete() const {
  if (total != 0) {
    for (uint32_t n = 1; n <= total; ++n)
      if (std::find(parts.begin(), parts.end(), n) == parts.end()) return false;
    return true;
  }
  // Without a total only the bytes tell: they must cover the whole size.
  std::vector<std::pair<uint64_t, uint64_t>> r = ranges;
  std::sort(r.begin(), r.end());
  uint64_t covered = 0;
  for (const auto& [from, to] : r) {
    if (from > covered) return false;
    covered = std::max(covered, to);
  }
  return size != 0 && covered >= size;
}

std::string YencSet::MissingText() const {
  std::string text;
  auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
  if (total != 0) {
    // A total from the input may be in the billions: the first few missing
    // numbers are named, the rest counted.
    constexpr uint32_t kMostNamed = 10;
    std::vector<uint32_t> have;
    for (uint32_t n : parts)
      if (n >= 1 && n <= total) have.push_back(n);
    std::sort(have.begin(), have.end());
    have.erase(std::unique(have.begin(), have.end()), have.end());
    const uint64_t missing = total - have.size();
    uint32_t named = 0;
    std::size_t h = 0;
    for (uint64_t n = 1; n <= total && named < kMostNamed; ++n) {
      if (h < have.size() && have[h] == n) {
        ++h;
        continue;
      }
      add(std::to_string(n));
      ++named;
    }
    if (missing > named) add("and " + std::to_string(missing - named) + " more");
    return text;
  }
  std::vector<std::pair<uint64_t, uint64_t>> r = ranges;
  std::sort(r.begin(), r.end());
  uint64_t covered = 0;
  for (const auto& [from, to] : r) {
    if (from > covered) add("bytes " + std::to_string(covered + 1) + "-" + std::to_string(from));
    covered = std::max(covered, to);
  }
  if (covered < size) add("bytes " + std::to_string(covered + 1) + "-" + std::to_string(size));
  return text;
}

YencSet* YencSets::Find(const std::string& name, const YencPlace& place) {
  for (YencSet& s : sets_)
    if (s.name == name && s.total == place.total && s.size == place.size) return &s;
  return nullptr;
}

YencSet& YencSets::Add(const std::string& name, const YencPlace& place,
                       const std::string& outputPath) {
  sets_.push_back({name, place.total, place.size, outputPath, {}, {}});
  return sets_.back();
}

void YencSets::NoteWritten(YencSet& set, const YencPlace& place, uint64_t bytes) {
  if (std::find(set.parts.begin(), set.parts.end(), place.part) == set.parts.end())
    set.parts.push_back(place.part);
  const uint64_t from = YencOffset(place);
  set.ranges.emplace_back(from, from + bytes);
}

std::vector<const YencSet*> YencSets::Complete() const {
  std::vector<const YencSet*> sets;
  for (const YencSet& s : sets_)
    if (!s.outputPath.empty() && s.IsComplete()) sets.push_back(&s);
  return sets;
}

std::vector<const YencSet*> YencSets::Incomplete() const {
  std::vector<const YencSet*> sets;
  for (const YencSet& s : sets_)
    if (!s.outputPath.empty() && !s.IsComplete()) sets.push_back(&s);
  return sets;
}

std::string YencSets::MissingLine(const YencSet& s) {
  const std::string missing = s.MissingText();
  const std::string of = s.total ? " of " + std::to_string(s.total) : std::string();
  const bool one = missing.find(',') == std::string::npos;
  return std::string(one ? "Missing part " : "Missing parts ") + missing + of + " of " +
         s.outputPath;
}

}  // namespace korv
