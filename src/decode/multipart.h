// SPDX-License-Identifier: MIT
// Join targets of one operation: MIME message/partial parts appended in part
// order, found across the listed files when they are out of order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_context.h"
#include "decode/key_index.h"
#include "platform/text_input.h"

namespace korv {

// What the first header of each listed file holds, read at most once per
// operation: searching for every part of a long shuffled message then costs
// one read of each candidate up to its first header, not one per search.
class PartIndex {
 public:
  struct Entry {
    SectionKind result = SectionKind::None;  // ScanHeader's result from the start of the file
    SectionValues found;
    CodeFormat format = CodeFormat::MIME;  // as that scan left it
    bool btoaVersion5 = false;
    uint64_t dataPosition = 0;  // where the part's data starts
  };
  // The entry of listed file `index`, scanned now if it is not known yet.
  // Null when the file can't be read or the scan was stopped by a skip.
  const Entry* Get(DecodeContext& ctx, std::size_t index);
  // The first listed file from `from` on, not yet decoded (ctx.doneMarks),
  // whose first section is part `number` of `id` and that no target holds:
  // the files are scanned in list order as far as needed, each once, and the
  // parts of those scanned are found by a hash, so a long list costs no walk
  // through it per search. kNone when there is none.
  static constexpr std::size_t kNone = KeyIndex::kNone;
  std::size_t NextCandidate(DecodeContext& ctx, const std::string& id, uint32_t number,
                            std::size_t from);
  // Every message/partial part in the file at `path`, in file order, scanned
  // once when first asked for.
  const std::vector<Entry>& Within(DecodeContext& ctx, const std::string& path);
  // The indexes into Within(ctx, path) of the parts numbered `number` of
  // `id`, in file order: a mailbox of a million parts is not gone through
  // for each one.
  std::vector<std::size_t> WithinParts(DecodeContext& ctx, const std::string& path,
                                       const std::string& id, uint32_t number);

 private:
  // The first listed file from `i` on that has not been scanned (nor passed
  // over as decoded); the list's size when none.
  std::size_t NextUnscanned(std::size_t i);

  std::vector<std::unique_ptr<Entry>> entries_;
  KeyIndex byPart_;  // into entries_, by id and number
  // For each listed file, itself while it is still to be scanned, else a
  // file further on (followed and shortened as it is looked up).
  std::vector<std::size_t> unscanned_;
  std::unique_ptr<TextInput> scratch_;
  std::string withinPath_;
  std::vector<Entry> within_;
  KeyIndex withinByPart_;  // into within_, by id and number
};

// Pass: the section is passed over and scanning goes on (a part met again, a
// part whose earlier part is missing, a number above the total); the target
// or the orphan list notes it for the report at the end.
enum class MultipartResult : uint8_t { Stop = 0, New = 1, Continue = 2, Pass = 3 };

// Lookup form, on ctx.section (name holds the output path). Pass: the
// section is not joined (see above). New: a new target was registered (or there is nothing to
// join). Continue: the section continues a target; the path and ctx.section.format are the
// target's. May move ctx.input to another listed file (ctx.inputSwitched).
[[nodiscard]] MultipartResult ResolveMultipart(DecodeContext& ctx, PartIndex& index);

// Update form: stores the final output path in the section's target. An
// empty path marks a target whose naming section the user passed over.
void UpdateMultipart(DecodeContext& ctx, const std::string& outputPath);

// The section at hand was decoded whole into its target, or was not (it was
// cut short, or a write failed).
void NoteJoined(DecodeContext& ctx);
void NotePassedOver(DecodeContext& ctx);

// Looks through the unmarked listed files for one whose first section is part
// `wanted` of ctx.section.id; on success the input is that file at the start of
// the part's data and ctx.section holds its number and total.
[[nodiscard]] bool SearchPart(DecodeContext& ctx, PartIndex& index, uint32_t wanted);

}  // namespace korv
