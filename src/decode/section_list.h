// SPDX-License-Identifier: MIT
// The join targets of one run: each message/partial set (or everything, when
// joining all) with the parts it took, passed over or left for a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codecs/btoa.h"
#include "codecs/code_format.h"
#include "decode/key_index.h"
#include "decode/part_numbers.h"

namespace korv {

struct SectionEntry {
  std::string Id;
  uint32_t Total = 0;
  uint32_t LastPart = 0;
  std::string OutputPath;
  CodeFormat Format = CodeFormat::MIME;
  // Part numbers decoded into the target, and those met but passed over (an
  // earlier part is missing, or the number is above the total).
  PartSet Joined = {};
  PartSet Passed = {};
  // Parts met before the part they follow and left for a search to find again;
  // when the chain breaks before them they were met all the same.
  PartSet SetAside = {};
  // Where each part the target took or passed over was read is noted in the
  // SectionList (SectionList::NoteSource).
  // The Content-MD5 value part 1's enclosed header gives the whole file.
  std::string Md5 = {};
  // btoa: what the parts joined so far hand on to the next (check values,
  // a group cut at a part's end).
  BtoaState Btoa = {};
  // A part's data did not fit the check values of its format: the file is
  // not listed as written.
  bool CheckFailed = false;
  // Where the parts joined so far are (NAME.partial, named when part 1 was
  // decoded): the set gets its final name, OutputPath, only once it is whole
  // and checked. Empty once it has it.
  std::string StagedPath = {};
  // The user chose to replace a file at OutputPath.
  bool Replace = false;
};

// Every part from 1 to the total has been joined.
inline bool IsComplete(const SectionEntry& e) { return e.Joined.HasAll(e.Total); }

// Parts whose first part was found nowhere, reported at the end:
// (id, number) -> the total and where each such part's data was read (a
// later copy of the part may be joined where this one was not).
struct OrphanPart {
  uint32_t total = 0;
  std::vector<std::pair<std::string, uint64_t>> sources;
};
using OrphanParts = std::map<std::pair<std::string, uint32_t>, OrphanPart>;

// Where a part was read: input path and data offset.
using PartSource = std::pair<std::string, uint64_t>;

// The join targets of one operation, in the order made, with what is looked
// up for every part: the targets of an id, and the target that took (or
// passed over) the part read at a place. Both cost the same however many
// targets and parts there are, so a set of a million parts joins in time
// that grows with the count.
class SectionList {
 public:
  void push_back(SectionEntry entry);
  void clear();
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  SectionEntry& operator[](std::size_t t) { return entries_[t]; }
  const SectionEntry& operator[](std::size_t t) const { return entries_[t]; }
  SectionEntry& front() { return entries_.front(); }
  SectionEntry& back() { return entries_.back(); }
  std::vector<SectionEntry>::iterator begin() { return entries_.begin(); }
  std::vector<SectionEntry>::iterator end() { return entries_.end(); }
  std::vector<SectionEntry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<SectionEntry>::const_iterator end() const { return entries_.end(); }

  // The targets of `id`, in the order made (ids compare exactly, with case).
  std::vector<int> WithId(const std::string& id) const;
  // Target `t` took or passed over the part read at `source`.
  void NoteSource(int t, const PartSource& source);
  // The first target that took or passed over the part read at `source`; -1
  // when none did.
  int Holding(const PartSource& source) const;

 private:
  // Where a part was read, with the input path kept once for all its parts.
  struct Held {
    std::size_t path;  // into paths_
    uint64_t offset;
    int target;
  };
  // The number of an input path kept; KeyIndex::kNone when it is not.
  std::size_t PathNumber(const std::string& path) const;

  std::vector<SectionEntry> entries_;
  KeyIndex byId_;  // into entries_
  std::vector<std::string> paths_;
  KeyIndex pathIndex_;  // into paths_
  std::vector<Held> held_;
  KeyIndex heldIndex_;  // into held_, by path number and offset
};

}  // namespace korv
