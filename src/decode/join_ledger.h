// SPDX-License-Identifier: MIT
// The join ledger of one run: what every set of parts took and still lacks
// (message/partial targets, yEnc files posted in parts, split posts, parts
// whose first part was found nowhere), whether a set is whole and fits its
// digest, and the report of what did not come together. The decode run and
// the list of what a decode would write record into it alike, so the two
// tell the same. It opens no file: what it needs of one is asked of the
// caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codecs/btoa.h"
#include "decode/decode_options.h"
#include "decode/section_list.h"
#include "decode/section_values.h"
#include "decode/yenc_sets.h"

namespace korv {

// Hands the bytes of the file at a path to `take`, a chunk at a time; false
// when it can't be read back.
using ReadBackFn = std::function<bool(const std::string& path,
                                      const std::function<void(const char*, std::size_t)>& take)>;

// What the ledger says at the end of a run: the first lines to show, how
// many more there were, and what they count as.
struct IncompleteReport {
  std::vector<std::string> lines;
  uint64_t more = 0;        // lines past the first ones, counted
  uint64_t incomplete = 0;  // sets not whole
  uint64_t skipped = 0;     // parts passed over (met twice, numbered above the total)
};

// What the decoder of a yEnc part found.
struct YencPartFacts {
  bool hasCrc32 = false;  // the whole file's CRC-32, from its =yend line
  uint32_t crc32 = 0;
  bool checkFailed = false;      // its size or CRC did not fit
  bool damaged = false;          // its decoder found its data wrong and said so
  bool endedInsideData = false;  // its text ran out before its =yend line
};

class JoinLedger {
 public:
  explicit JoinLedger(JoinMode join = JoinMode::AutoJoin) : join_(join) {}

  // A new run over `inputs` listed files: nothing is recorded yet.
  void Start(std::size_t inputs);

  // --- message/partial targets (and the one target of joining all) ---
  SectionList targets;
  OrphanParts orphans;
  long joinCount = 0;  // sections put together when joining all

  // The target `t` (SectionValues::target); null without joining, or for none.
  SectionEntry* Target(int t);
  // The part just joined hands on its btoa state to the next; one whose data
  // failed its check, or that its decoder found wrong, spoils its set.
  void NoteChecks(int t, const BtoaState& btoa, bool spoiled);
  // The target `t` when all its parts are in and it waits for its name.
  SectionEntry* WholeTarget(int t);

  // Listed input `i` held a section joined with others: it is whole only
  // once its set is.
  void NoteJoinedInput(std::size_t i);
  bool InputJoined(std::size_t i) const { return i < joinedInputs_.size() && joinedInputs_[i]; }

  // Without joining, a later part of a set names no file: it takes its
  // first part's name and format when that was met, else a made-up name.
  void NameUnjoinedPart(SectionValues& s, const std::string& inputDirectory);

  // The user sent a part of a set to a file of its own: the file of the
  // parts before it is kept and named in the report, and the set goes on
  // from this part.
  void LeaveBehind(SectionEntry& target);
  void LeaveBehind(YencSet& set);
  // The same for section `s`: a yEnc part joined by its offset (of the file
  // `yencName`), or a part of its join target.
  void LeaveSetBehind(const SectionValues& s, bool byOffset, const std::string& yencName);
  // Part `number` was taken out of target `t` again: the target's file ends
  // with the part before it, and the part after it is not appended there.
  void TakenBack(int t, uint32_t number);

  // --- yEnc files posted in parts ---
  YencSet* FindYenc(const std::string& name, const YencPlace& place) {
    return yenc_.Find(name, place);
  }
  // A part reached `path` (newFile: the first part, or one sent elsewhere,
  // whose bytes are now in `staged`). The set when this part made it whole
  // (it is then done: named, or kept after its check failed); null else.
  YencSet* NoteYencPart(const std::string& name, const YencPlace& place, const std::string& path,
                        bool newFile, const std::string& staged, bool replace,
                        const YencPartFacts& facts);

  // --- as a decode would write them (--list) ---
  // Part `number` of `id` was found; the first part decides the format, the
  // largest total given counts.
  const SectionEntry& NoteListedPart(const std::string& id, uint32_t number, uint32_t total,
                                     const std::string& name, CodeFormat format);
  // A yEnc part of a file in several (`placed`: its place can be used, so
  // it would be decoded), of `format`. `key` names the set's entry.
  const SectionEntry& NoteListedYenc(const std::string& key, const std::string& name,
                                     const YencPlace& place, bool placed, CodeFormat format);
  // Whether the yEnc set listed under `key` has every part (or byte).
  bool ListedYencWhole(const std::string& key) const;

  // --- checks ---
  // Whether the file at `path` has the digest a Content-MD5 value gives
  // (true when there is none, it is no digest, or the file can't be read).
  static bool ContentMd5Fits(const std::string& path, const std::string& md5,
                             const ReadBackFn& read);
  // Whether a whole yEnc file has the CRC-32 a part gave for it (true when
  // none did, or it can't be read).
  static bool JoinedCrcFits(const YencSet& set, const ReadBackFn& read);

  // What did not come together: sets left behind, parts missing, passed over
  // or found without their first part. `stillKept` tells whether a staged
  // file is still the one the run made. The yEnc sets and left-behind files
  // are forgotten.
  IncompleteReport Report(const std::function<bool(const std::string&)>& stillKept);

 private:
  JoinMode join_;
  YencSets yenc_;
  // Sets the user sent elsewhere part of the way (final name, file kept).
  std::vector<std::pair<std::string, std::string>> leftBehind_;
  // Without joining: the name and format each set's first part gave, by id.
  std::map<std::string, std::pair<std::string, CodeFormat>> unjoinedNames_;
  std::vector<uint8_t> joinedInputs_;
};

}  // namespace korv
