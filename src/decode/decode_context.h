// SPDX-License-Identifier: MIT
// The state of one running decode operation that the scanner, the multipart
// search, the output naming and the section loop share.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/btoa.h"
#include "decode/decode_options.h"
#include "decode/decode_outcome.h"
#include "decode/join_ledger.h"
#include "decode/section_values.h"
#include "host/codec_host.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
#include "platform/byte_source.h"
#include "platform/file_error.h"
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

struct DecodeContext {
  DecodeContext(const DecodeOptions& o, OperationUi& u, FilenamePrompter& f, LineSelectPrompter* l,
                Allocator& a = DefaultAllocator())
      : options(o), ui(u), filenames(f), lineSelect(l), host(u, run, a), joins(o.Join) {
    ui.Attach(&run);
    section.format = options.Format;
  }

  // Fixed for the run; what changes per section is in `section`.
  const DecodeOptions options;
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
  // Opens a listed input by its path; unset: the file itself. A source of
  // inputs that arrive while the run reads (a mailbox on a server) waits
  // here until the input is there whole, also for the multipart search.
  std::function<std::unique_ptr<ByteSource>(const std::string& path, FileCause& cause)> openInput;
  FileCause OpenListed(TextInput& reader, const std::string& path) {
    if (!openInput) return reader.Open(path);
    FileCause cause = FileCause::None;
    std::unique_ptr<ByteSource> source = openInput(path, cause);
    if (!source) return cause == FileCause::None ? FileCause::Generic : cause;
    reader.Attach(std::move(source), path);
    return FileCause::None;
  }
  // An input's reader closed and kept as the spare.
  void SpareInput(std::unique_ptr<TextInput> reader) {
    if (!reader) return;
    reader->Close();
    spareInput = std::move(reader);
  }
  std::string inputTitle;
  std::string inputDirectory;
  // A new input's scan starts with nothing found and no body open.
  void StartScan() {
    section.Clear();
    scanCount = 0;
    mimeBoundary.clear();
    declaredBoundaries.clear();
    appleDoubleBoundary.clear();
    appleDoubleName.clear();
  }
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
  // Every set of parts of the run: what each took and still lacks.
  JoinLedger joins;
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
