// SPDX-License-Identifier: MIT
// The state of one running decode operation that the scanner, the multipart
// search, the output naming and the section loop share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/btoa.h"
#include "decode/decode_options.h"
#include "decode/decode_outcome.h"
#include "decode/key_index.h"
#include "decode/part_numbers.h"
#include "host/codec_host.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
#include "platform/output_dir.h"
#include "platform/text_input.h"

namespace korv {

// What a scan found.
enum class SectionKind : uint8_t {
  None,       // the file is finished, or the scan was stopped
  Single,     // a section with no message/partial header before it
  Multipart,  // a section of a multipart message
};

class LineSelectPrompter;  // decode/line_select.h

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

// What became of the sections of one operation. Every section found by the
// scan, and every part a search took, is decoded, met again as a part a
// target already holds, set aside for a search (it is found again later) or
// passed over with a reported failure.
struct SectionCounts {
  uint64_t found = 0;
  uint64_t taken = 0;     // parts a search moved the input to
  uint64_t decoded = 0;   // handed to a decoder
  uint64_t metAgain = 0;  // parts some target already holds
  uint64_t setAside = 0;  // left for a search that found the part wanted first
  // Sections neither decoded nor accounted for otherwise.
  int64_t Unaccounted() const {
    return static_cast<int64_t>(found + taken) -
           static_cast<int64_t>(decoded + metAgain + setAside);
  }
};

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

// What the "=ybegin" and "=ypart" lines of a yEnc section say about its
// place in a file posted in parts.
struct YencPlace {
  uint32_t part = 0;   // 0: a file in one piece
  uint32_t total = 0;  // 0: not given
  uint64_t size = 0;   // of the whole file
  bool hasSize = false;
  uint64_t begin = 0;  // the part's first byte, counted from 1; 0: not given
  uint64_t end = 0;
  // Said to be one of a file's several parts ("=ybegin part=2", or part 1 of
  // a total above 1), whether or not its place can be used.
  bool OfSeveral() const { return part != 0 && (total >= 2 || part >= 2); }
  // A part with a place inside its file: one that names no place, or one
  // outside the size the file is said to have, is decoded as a file of its
  // own rather than written somewhere far past the file's end.
  bool IsPart() const {
    return part != 0 && !(part == 1 && total == 1) && begin >= 1 && end >= begin && end <= size;
  }
};

// Values a scan fills in, cleared before each scan.
struct SectionValues {
  // The format the section's data is read in. A scan starts from the one the
  // section before was found in (the run's option for the first section),
  // so Clear() keeps it.
  CodeFormat format = CodeFormat::MIME;
  std::string name;  // output name from the header, later the output path
  std::string id;    // message/partial id
  uint32_t number = 0;
  uint32_t total = 0;
  // The user confirmed replacing an existing file at the output path; any
  // other new output is created only where no file is.
  bool replace = false;
  // The section carried no name; `name` was made up from its type.
  bool nameGenerated = false;
  YencPlace yenc;
  // A quoted-printable body, ended by the line "--" + boundary.
  bool quotedPrintable = false;
  // A body sent without a transfer encoding, copied as it stands; like a
  // quoted-printable one, it ends at the line "--" + boundary.
  bool unencoded = false;
  bool binary = false;  // of those, a "binary" one: bytes, not lines
  std::string boundary;
  // A Base64 part's Content-MD5 value (Base64 of the digest); empty: none.
  std::string md5;
  // Base64 opened by a "begin-base64" line: its data ends at a "====" line.
  bool base64Begin = false;
  // A part of a UU or XX post split over several articles: its data ends at
  // the first line that is not a data line.
  bool splitPost = false;
  // An application/applesingle part: split into its forks once whole.
  bool appleSingle = false;
  // The index in the SectionList of the target this section belongs to; -1
  // when none.
  int target = -1;
  // The file a section that continues a join is written into: its set's
  // NAME.partial.
  std::string joinFile;
  void Clear() {
    name.clear();
    id.clear();
    number = 0;
    total = 0;
    replace = false;
    appleSingle = false;
    nameGenerated = false;
    yenc = {};
    quotedPrintable = false;
    unencoded = false;
    binary = false;
    boundary.clear();
    md5.clear();
    base64Begin = false;
    splitPost = false;
    target = -1;
    joinFile.clear();
  }
};

struct DecodeContext {
  DecodeContext(const DecodeOptions& o, OperationUi& u, FilenamePrompter& f, LineSelectPrompter* l,
                Allocator& a = DefaultAllocator())
      : options(o), ui(u), filenames(f), lineSelect(l), host(u, run, a) {
    ui.Attach(&run);
    section.format = options.Format;
  }

  // Fixed for the run; what changes per section is in `section`.
  DecodeOptions options;
  OperationUi& ui;
  FilenamePrompter& filenames;
  LineSelectPrompter* lineSelect;  // needed in Manual mode only
  RunState run;
  CodecHost host;

  // The current input; the multipart search may replace it with another
  // listed file (then inputSwitched is set).
  std::unique_ptr<TextInput> input;
  // A reader no input uses now, kept for the next one: a list of many small
  // files then allocates no reader and buffer apiece.
  std::unique_ptr<TextInput> spareInput;
  std::size_t textBufferSize = TextInput::kDefaultBufferSize;
  // A reader for the next input (the spare one when there is one).
  std::unique_ptr<TextInput> NewInput() {
    if (spareInput) return std::move(spareInput);
    return std::make_unique<TextInput>(textBufferSize);
  }
  // An input's reader closed and kept as the spare.
  void SpareInput(std::unique_ptr<TextInput> reader) {
    if (!reader) return;
    reader->Close();
    spareInput = std::move(reader);
  }
  std::string inputTitle;
  std::string inputDirectory;
  // The directory of the last output, found to exist when it was probed.
  std::string outputDirectory;
  // Every directory the run writes into, opened once when first probed:
  // outputs are made and named relative to it (see output_dir.h).
  OutputDirs outputDirs;
  int scanCount = 0;
  // The boundary of the multipart body being read: a part whose own
  // boundary line was consumed with the part before it ends at this one.
  std::string mimeBoundary;
  // Every boundary the message being read has declared, up to a few: a
  // quoted-printable part also ends at the boundary of a body around its
  // own, for when an inner body never closes.
  std::vector<std::string> declaredBoundaries;
  // The multipart/appledouble body being read, if any: its boundary, and
  // the name its data fork goes by when it gives none (its header part's,
  // or the body's own).
  std::string appleDoubleBoundary;
  std::string appleDoubleName;

  bool btoaVersion5 = false;
  // The section at hand was found by a UU or XX "begin" line, so its data
  // should close with the format's end lines.
  bool foundByBegin = false;
  bool inputSwitched = false;
  // Where the scan for the section at hand started. When the multipart
  // search takes a part from elsewhere in the same file (a mailbox holding a
  // set out of order), the scan goes back there once that part is decoded,
  // and meets the section that asked for it again in its turn.
  uint64_t scanStart = 0;
  std::optional<uint64_t> resumeAt;
  // One mark per FileList entry; empty for clipboard operations (every listed
  // file then counts as unmarked).
  std::vector<uint8_t> doneMarks;
  int lineSelection = 0;
  bool continueAll = false;
  SectionList sections;
  OrphanParts orphans;
  long joinCount = 0;
  SectionValues section;
  // Counts the sections found in this operation (1 for the first).
  uint64_t sectionSerial = 0;
  SectionCounts counts;
  // What the run came to so far: every part of the operation reports here.
  DecodeOutcome outcome;
  // The answer the user gave for every remaining existing file ("Apply to
  // all remaining"): OkOverwrite, Cancel or KeepBoth.
  std::optional<FilenameResult> existingRule;
};

}  // namespace korv
