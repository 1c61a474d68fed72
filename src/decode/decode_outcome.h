// SPDX-License-Identifier: MIT
// What a decode run came to, counted as it goes. Every part of the operation
// that writes, passes over or fails something says so here, and nowhere
// else; the final status line, the summary and the exit status are made
// from these counts alone, never from the texts of the messages shown.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace korv {

// What became of one listed input in a run. Only a Written input is done
// with: every section it held was written whole. NotReached: the run was
// aborted before it.
enum class InputResult : uint8_t {
  NotReached,
  Written,
  NoAttachment,
  Skipped,
  Incomplete,
  Partial,
  Failed,
  Aborted,
};

// "skipped", "kept as .partial": what a kept list entry is marked with.
const char* InputResultText(InputResult result);

struct DecodeOutcome {
  uint64_t sections = 0;      // sections found (each part of a joined file)
  uint64_t written = 0;       // files whole under their final names
  uint64_t noAttachment = 0;  // inputs in which no section was found
  // Sections passed over: by the user, by an answer given without asking,
  // or with the rest of an input the user left.
  uint64_t skipped = 0;
  uint64_t incomplete = 0;  // joined files with parts missing or not joined
  uint64_t partial = 0;     // sections kept only as NAME.partial
  // Anything else that went wrong: an input that could not be read, an
  // output that could not be made, data that failed its check (such a file
  // is kept, and counted here rather than as written).
  uint64_t failed = 0;
  bool aborted = false;

  // The counts at one moment, to tell what one input added.
  struct Tally {
    uint64_t sections, written, noAttachment, skipped, incomplete, partial, failed;
  };
  Tally Now() const {
    return {sections, written, noAttachment, skipped, incomplete, partial, failed};
  }
  // What became of the input read since `before`; `abortedThere`: the user
  // aborted the run while it was read.
  InputResult ResultSince(const Tally& before, bool abortedThere) const;

  // The file at `path` was written whole under its final name.
  void Written(const std::string& path) {
    if (writtenPaths.insert(path).second) ++written;
  }
  // Something went wrong with the file at `path` after all (a joined file's
  // part is missing, a check over the whole file failed): counted under
  // `into`, and no longer as written.
  void NotWhole(const std::string& path, uint64_t DecodeOutcome::*into) {
    if (writtenPaths.erase(path) != 0) --written;
    ++(this->*into);
  }

  // Something was found, and every section found was written whole: the
  // command line's exit status 0.
  bool Completed() const {
    return !aborted && sections > 0 && skipped == 0 && incomplete == 0 && partial == 0 &&
           failed == 0;
  }
  // "3 files written, 14 inputs without attachments, 1 kept as .partial":
  // what was written, then only the counts that are not zero.
  std::string Counts() const;
  // The final status of the run: `completed` when it completed, `aborted`
  // when the user aborted it, `ended` otherwise, then the counts.
  std::string Summary(const char* completed, const char* aborted, const char* ended) const;

  std::set<std::string> writtenPaths;     // the files counted in `written`
  std::vector<std::string> partialPaths;  // the NAME.partial files kept
  // One per listed input, in the list's order (empty for the clipboard).
  std::vector<InputResult> inputs;
};

}  // namespace korv
