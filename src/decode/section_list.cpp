// SPDX-License-Identifier: MIT
#include "decode/section_list.h"

#include <algorithm>

namespace korv {

// Keeps sections in insertion order and finds them by id, or by the path and offset they came
// from. The hash indexes hold only positions in the vectors, so each lookup compares the stored
// value too. An entry is indexed before the append, while size() is still its position and its Id
// is not yet moved from.
void SectionList::push_back(SectionEntry entry) {
  byId_.Add(KeyHash(entry.Id), entries_.size());
  entries_.push_back(std::move(entry));
}

void SectionList::clear() {
  entries_.clear();
  byId_.clear();
  paths_.clear();
  pathIndex_.clear();
  held_.clear();
  heldIndex_.clear();
}

std::vector<int> SectionList::WithId(const std::string& id) const {
  std::vector<int> found;
  byId_.Each(KeyHash(id), [&](std::size_t t) {
    if (entries_[t].Id == id) found.push_back(static_cast<int>(t));
  });
  // Puts the matches in list order, whatever order the index visits them in.
  std::sort(found.begin(), found.end());
  return found;
}

std::size_t SectionList::PathNumber(const std::string& path) const {
  return pathIndex_.Lowest(KeyHash(path), [&](std::size_t p) { return paths_[p] == path; });
}

void SectionList::NoteSource(int t, const PartSource& source) {
  if (Holding(source) >= 0) return;  // the first target to hold it stays its holder
  std::size_t path = PathNumber(source.first);
  if (path == KeyIndex::kNone) {
    path = paths_.size();
    paths_.push_back(source.first);
    pathIndex_.Add(KeyHash(source.first), path);
  }
  // Path 0 at offset 500 mixes to 0 ^ 500 = 500; pairs that collide are told apart in Holding.
  heldIndex_.Add(KeyHash({}, path * 0x100000001B3ull ^ source.second), held_.size());
  held_.push_back({path, source.second, t});
}

int SectionList::Holding(const PartSource& source) const {
  const std::size_t path = PathNumber(source.first);
  if (path == KeyIndex::kNone) return -1;
  const std::size_t at = heldIndex_.Lowest(
      KeyHash({}, path * 0x100000001B3ull ^ source.second),
      [&](std::size_t h) { return held_[h].path == path && held_[h].offset == source.second; });
  return at == KeyIndex::kNone ? -1 : held_[at].target;
}

}  // namespace korv
