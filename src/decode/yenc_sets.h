// SPDX-License-Identifier: MIT
// Files posted as yEnc parts: the parts of one file (the same name, total and
// size) are written into one output, each at its own offset, in whatever
// order they arrive; what is still missing at the end is reported.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decode/decode_options.h"
#include "decode/key_index.h"
#include "decode/part_numbers.h"
#include "decode/section_values.h"

namespace korv {

struct YencSet {
  std::string name;  // as the "=ybegin" line gives it
  uint32_t total = 0;
  uint64_t size = 0;
  std::string outputPath;  // empty until the first part's path is settled
  PartSet parts;           // part numbers written
  std::vector<std::pair<uint64_t, uint64_t>> ranges;  // their bytes, from 0, end exclusive
  bool hasCrc32 = false;  // the whole file's CRC-32, from a part's =yend line
  uint32_t crc32 = 0;
  // A part's size or CRC-32 did not match its data (said): the file is not
  // listed as written.
  bool damaged = false;
  // Where the parts written so far are (NAME.partial): the file gets its
  // final name, outputPath, only once every part is in and its CRC fits.
  std::string stagedPath = {};
  bool replace = false;  // the user chose to replace a file at outputPath
  bool done = false;     // whole: named, or kept after its check failed
  // Whether every part (or, without a total, every byte) arrived.
  bool IsComplete() const;
  // "2, 4" for the parts still missing; the byte ranges when there is no total.
  std::string MissingText() const;
};

class YencSets {
 public:
  // The set `place` belongs to; null when no part of it was written yet.
  YencSet* Find(const std::string& name, const YencPlace& place);
  YencSet& Add(const std::string& name, const YencPlace& place, const std::string& outputPath);
  // The part at hand reached its output.
  static void NoteWritten(YencSet& set, const YencPlace& place, uint64_t bytes);
  // The sets still missing a part, and the line that says which
  // ("Missing part 2 of 5 of /dir/name").
  std::vector<const YencSet*> Incomplete() const;
  static std::string MissingLine(const YencSet& set);
  // The sets every part of which arrived.
  std::vector<const YencSet*> Complete() const;
  void Clear() {
    sets_.clear();
    byName_.clear();
  }

 private:
  // The sets of a name, looked up without going through all of them.
  std::vector<YencSet> sets_;
  KeyIndex byName_;  // into sets_
};

// Why a part of a file in several can't be written at its place: it names
// none ("=ypart" missing, unreadable, or a range that is none), its bytes lie
// past the file's size, or the place is further out than the parts could
// reach. No part holds more bytes than the largest input has characters
// (`largestInput`), so a file of T parts is at most T times that, and the
// parts before part N hold at most N - 1 times that. Empty when it can.
std::string YencPlaceProblem(const YencPlace& place, uint64_t largestInput);
// The size of the largest of `files` (those that can be opened).
uint64_t LargestFile(const FileList& files);

// Where a part's first byte goes in its file.
inline uint64_t YencOffset(const YencPlace& place) { return place.begin ? place.begin - 1 : 0; }

}  // namespace korv
