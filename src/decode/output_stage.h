// SPDX-License-Identifier: MIT
// The output stage of a decode run: a section is written under a temporary
// name beside its final one and named only once it ended well and fits its
// checks; a name taken meanwhile is settled again; anything not whole is
// kept as NAME.partial (or nothing is), and said. The naming decisions are
// output_conflicts.h's; this opens, commits, places and keeps.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decode_context.h"
#include "decode/join_ledger.h"
#include "decode/multipart.h"
#include "decode/output_conflicts.h"
#include "host/allocator.h"
#include "platform/output.h"

namespace korv {

// Why a section did not end well, for the message that says so.
enum class CutShort : uint8_t { Stopped, DataCutOff, TextInsideData };

// Names the section's join target on every way out of a section: with the
// path that took its bytes, or, when the section did not get there, with
// none, which leaves the target unnamed for the parts after it.
class TargetNaming {
 public:
  explicit TargetNaming(DecodeContext& ctx) : ctx_(ctx) {}
  ~TargetNaming() {
    if (!named_) UpdateMultipart(ctx_, std::string());
  }
  TargetNaming(const TargetNaming&) = delete;
  TargetNaming& operator=(const TargetNaming&) = delete;
  void Name(const std::string& path) {
    UpdateMultipart(ctx_, path);
    named_ = true;
  }

 private:
  DecodeContext& ctx_;
  bool named_ = false;
};

class OutputStage {
 public:
  OutputStage(DecodeContext& ctx, OperationUi& ui, Allocator& alloc)
      : ctx_(ctx), ui_(ui), alloc_(alloc) {}

  // A new input: no read error of it was said yet.
  void StartInput() { readErrorShown_ = false; }
  // The sections of an input: no skip of it was counted yet.
  void StartSections() { skipCounted_ = false; }

  // `out` opened under a temporary name in the directory of `path`, which
  // is settled again when that directory is gone. False when the section
  // goes nowhere (said, counted).
  bool Open(FileOutput& out, std::string& path);
  // `out` opened at the end of a join target's file (`staged`: its
  // NAME.partial, which is never made anew). False: said, counted.
  bool OpenAppend(FileOutput& out, const std::string& path, bool staged);
  // The whole section takes its name; a name taken while it was decoded is
  // settled again. False when it did not (kept, passed over; said, counted).
  bool Commit(FileOutput& out, std::string& path);
  // The first part of a set kept as NAME.partial (the next free such name):
  // the path kept, empty when nothing could be (said, counted).
  std::string StageSet(FileOutput& out, const std::string& path);
  // `path` is listed as written: as a whole file, or (`whole` false) as one
  // kept although its decoder found it wrong or it failed its check.
  void List(const std::string& path, bool whole);
  // A whole, checked set takes its final name, never over a file the user
  // did not choose to replace. False when it stays under its staged name.
  bool PlaceSet(std::string& staged, std::string& path, bool replace);

  // The data does not fit its check values: whether the user keeps it under
  // `path` all the same; No keeps it as NAME.partial (said, counted).
  bool KeepDespiteCheck(FileOutput& out, const std::string& path);
  // What a section that did not end well leaves: its data only as
  // NAME.partial, never under the final name. `readCause`: the input could
  // not be read to the section's end.
  void KeepCutShort(FileOutput& out, const std::string& path, FileCause cause,
                    CutShort why = CutShort::Stopped, FileCause readCause = FileCause::None);
  // A part appended to a join target that did not end well is taken out
  // again, so the file keeps the parts before it (said, counted).
  void TakeBack(FileOutput& out, uint64_t before, const std::string& path, bool cutShort,
                FileCause readCause);

  // "Error reading input file" for the current input, with the cause and `more`.
  void ShowReadFailure(FileCause cause, const std::string& more);
  // The current input's read error, unless a section it cut said it.
  void ReportReadError();
  void ShowFileFailure(const char* lead, const std::string& path, FileCause cause,
                       const std::string& more = std::string());
  // The bytes of an output written, handed back a chunk at a time.
  ReadBackFn Reader();
  // With Sync, the names given reach the disk before the run reports
  // success; a directory that could not be synced fails the run.
  void SyncDirectories();

  // The skip request now standing was made by a failure already counted (a
  // write error leaves the rest of its input), or cut a section that was
  // counted: the rest of the input left is not counted again.
  bool SkipCounted() const { return skipCounted_; }
  // Where the first part of the set at hand was kept; empty for none.
  const std::string& SetFile() const { return setFile_; }
  void ForgetSetFile() { setFile_.clear(); }

 private:
  // Passed over while being named again: counted, and an abort asked for.
  void NotSettled(ResolveResult r);

  DecodeContext& ctx_;
  OperationUi& ui_;
  Allocator& alloc_;
  bool readErrorShown_ = false;
  bool skipCounted_ = false;
  std::string setFile_;
};

}  // namespace korv
