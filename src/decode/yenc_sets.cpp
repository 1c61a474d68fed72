// SPDX-License-Identifier: MIT
#include "decode/yenc_sets.h"

#include <algorithm>
#include <memory>
#include <string>

#include "decode/part_numbers.h"
#include "platform/byte_source.h"

namespace korv {

// With a total the part numbers alone decide. Without one the byte ranges do, and a size of 0
// never counts as complete.
bool YencSet::IsComplete() const {
  if (total != 0) return parts.HasAll(total);
  // Without a total only the bytes tell: they must cover the whole size.
  std::vector<std::pair<uint64_t, uint64_t>> r = ranges;
  // Sorted by first byte, so that a range starting past `covered` proves a gap: after 0-100, a
  // range 250-300 finds covered at 100. The copy leaves `ranges` in arrival order.
  std::sort(r.begin(), r.end());
  uint64_t covered = 0;
  for (const auto& [from, to] : r) {
    if (from > covered) return false;
    // The maximum keeps a range that lies inside an earlier one, or came twice, from pulling the
    // mark back.
    covered = std::max(covered, to);
  }
  return size != 0 && covered >= size;
}

std::string YencSet::MissingText() const {
  std::string text;
  auto add = [&](const std::string& item) { text += (text.empty() ? "" : ", ") + item; };
  if (total != 0) {
    // The first few missing numbers are named, the rest counted.
    const MissingParts missing = FindMissingParts(parts, total, 10);
    for (uint32_t n : missing.first) add(std::to_string(n));
    // With 14 parts missing and 10 of them named, this adds "and 4 more".
    if (missing.count > missing.first.size())
      add("and " + std::to_string(missing.count - missing.first.size()) + " more");
    return text;
  }
  std::vector<std::pair<uint64_t, uint64_t>> r = ranges;
  std::sort(r.begin(), r.end());
  uint64_t covered = 0;
  for (const auto& [from, to] : r) {
    // `covered` and `from` count from 0, the text from 1: covered 100 and from 250 give "bytes
    // 101-250".
    if (from > covered) add("bytes " + std::to_string(covered + 1) + "-" + std::to_string(from));
    covered = std::max(covered, to);
  }
  if (covered < size) add("bytes " + std::to_string(covered + 1) + "-" + std::to_string(size));
  return text;
}

// The order of the checks matters: once the second has passed, begin is at least 1, so begin - 1
// further down can't wrap.
std::string YencPlaceProblem(const YencPlace& place, uint64_t largestInput) {
  auto range = [&] { return std::to_string(place.begin) + "-" + std::to_string(place.end); };
  if (place.begin == 0 && place.end == 0) return "no =ypart line gives its place in the file";
  if (place.begin == 0 || place.end < place.begin)
    return "its =ypart line gives no place in the file (bytes " + range() + ")";
  if (place.end > place.size)
    return "bytes " + range() + " lie beyond the file's size of " + std::to_string(place.size);
  // n parts of at most `largestInput` bytes each, without overflowing.
  auto beyond = [&](uint64_t bytes, uint64_t parts) {
    // Tests bytes > parts * largestInput by division. With 3 parts of 1000, 3000 bytes fit (2999 /
    // 3 = 999) and 3001 do not (3000 / 3 = 1000). For 0 bytes the subtraction wraps, but `bytes >
    // 0` still makes the answer false.
    return parts == 0 ? bytes > 0 : (bytes - 1) / parts >= largestInput && bytes > 0;
  };
  if (place.total != 0 && beyond(place.size, place.total))
    return "the file's size of " + std::to_string(place.size) + " bytes is more than " +
           std::to_string(place.total) + " parts of this input could hold";
  // Part 1 has nothing before it, so it must begin at byte 1.
  if (place.part != 0 && beyond(place.begin - 1, place.part - 1))
    return "bytes " + range() + " lie further out than the parts before it could reach";
  return std::string();
}

uint64_t LargestFile(const FileList& files) {
  uint64_t most = 0;
  for (const std::string& path : files) {
    FileCause cause = FileCause::None;
    if (std::unique_ptr<ByteSource> file = FileSource::Open(path, cause))
      most = std::max(most, file->Size());
  }
  return most;
}

// The name, total and size are compared in full, as names may share a hash. The pointer goes into
// `sets_`, so a later Add can leave it dangling.
YencSet* YencSets::Find(const std::string& name, const YencPlace& place) {
  const std::size_t at = byName_.Lowest(KeyHash(name), [&](std::size_t i) {
    const YencSet& s = sets_[i];
    return s.name == name && s.total == place.total && s.size == place.size;
  });
  return at == KeyIndex::kNone ? nullptr : &sets_[at];
}

YencSet& YencSets::Add(const std::string& name, const YencPlace& place,
                       const std::string& outputPath) {
  // Indexed before the push, while the size is still the new set's position.
  byName_.Add(KeyHash(name), sets_.size());
  sets_.push_back({name, place.total, place.size, outputPath, {}, {}});
  return sets_.back();
}

void YencSets::NoteWritten(YencSet& set, const YencPlace& place, uint64_t bytes) {
  set.parts.Add(place.part);
  // The length is that of the bytes written, not the one the place claims: begin 101 with 100
  // bytes gives 100-200.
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
