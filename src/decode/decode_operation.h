// SPDX-License-Identifier: MIT
// One decode run: every encoded section of the listed files (or of the
// clipboard text) into its own output file, with the prompts it needs.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/decode_tables.h"
#include "codecs/yenc.h"
#include "decode/body_reader.h"
#include "decode/decode_context.h"
#include "decode/decode_options.h"
#include "decode/multipart.h"
#include "decode/output_conflicts.h"
#include "decode/output_stage.h"
#include "decode/section_route.h"
#include "decode/set_placement.h"
#include "decode/yenc_sets.h"
#include "host/allocator.h"
#include "host/clipboard.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
#include "host/watched_ui.h"
#include "platform/byte_source.h"
#include "platform/output.h"
#include "platform/random.h"
#include "platform/text_input.h"

namespace korv {

class LineSelectPrompter;  // decode/line_select.h

struct DecodeServices {
  OperationUi& ui;
  FilenamePrompter& filenames;
  LineSelectPrompter* lineSelect;  // null: no manual UI
  Clipboard* clipboard;            // null: no clipboard (terminal)
  Random& random;
  Allocator& alloc;
  std::size_t textBufferSize = TextInput::kDefaultBufferSize;  // tests force small reads
  // Opens a listed input; unset: the file itself (FileSource). Tests put a
  // source in between that reads short, fails, or sees the file change.
  std::function<std::unique_ptr<ByteSource>(const std::string& path, FileCause& cause)> openInput =
      {};
};

class DecodeOperation {
 public:
  DecodeOperation(const DecodeOptions& options, DecodeServices services);
  // The whole operation: the file list, or the clipboard text when
  // options.ClipboardSource is set. Ends with ui.SetStatus(final) and
  // ui.OperationFinished(final).
  void Run();
  const RunState& State() const;
  // The run did not complete (the command line's exit status 1): something
  // failed, was skipped, cut or left incomplete, the user aborted, or
  // nothing was found at all.
  bool Failed() const;
  // What the run came to, counted as it went.
  const DecodeOutcome& Outcome() const { return ctx_.outcome; }
  // What became of the sections: a run that did not fail leaves none
  // unaccounted for.
  const SectionCounts& Counts() const { return ctx_.counts; }

 private:
  // Passes everything to the real dialog and notes every error or warning box
  // shown, whoever shows it (scanner, codecs, naming), for Failed().
  // Run() with the work on a thread of its own at options.Priority.
  void RunOnWorkThread();
  void RunFileList();
  void RunClipboard();
  void RunSections();
  // Names the section at hand (asking as needed) and decodes it; false when
  // the user aborted the run.
  bool NameAndDecode(const SectionRoute& route);
  FileCause OpenListed(TextInput& input, const std::string& path);
  // The name the user knows listed input `i` by.
  const std::string& ShownName(std::size_t i) const;
  // False when the section did not reach its output whole.
  bool DecodeSection(OutputAction action);
  bool AppendSection();
  // The section at hand is the first of a set: a message/partial set, a
  // split post, a yEnc file in parts, or everything when joining all.
  bool StartsSet() const { return JoinsByOffset() || ctx_.section.target >= 0; }
  bool DecodeInto(FileOutput& out);
  // The section at hand to options.SendTo (decode_to_stream.cpp); a second
  // section is refused and ends the run.
  void DecodeToStream();
  // The join target of the section at hand; null for a file in one piece.
  SectionEntry* JoinTarget();
  // For the AppleSingle split: the output stage's.
  void KeepCutShort(FileOutput& out, const std::string& path, FileCause cause) {
    stage_.KeepCutShort(out, path, cause);
  }
  void ShowFileFailure(const char* lead, const std::string& path, FileCause cause) {
    stage_.ShowFileFailure(lead, path, cause);
  }
  // A yEnc part of a file posted in pieces, joined by its offset.
  bool JoinsByOffset() const { return BodyReader::JoinsByOffset(ctx_); }
  // AppleSingle (applesingle_split.cpp). `container`, a whole AppleSingle
  // section staged for `path`, becomes its data fork and "._NAME" beside
  // it: true when it did (the caller discards it), false when it is to be
  // named as it is (damaged, said; or a fork could not be written).
  bool SplitAppleSingle(FileOutput& container, const std::string& path);
  // The current input is an AppleSingle file: split into the output
  // directory, or, damaged, left as it is and said.
  void SplitAppleSingleInput(ByteSource& source);
  enum class ForkResult { Written, Skipped, Failed };
  // What a file taken out of a container brings beside its bytes: damage
  // (`write` may find it too), and the modification time to give it.
  struct InnerFile {
    bool damaged = false;  // kept as NAME.partial, said
    std::optional<int64_t> modified;
  };
  // One file of a split: `write` into a new file at `path` (settled here
  // unless `settled`), under the usual conflict rules.
  ForkResult WriteFork(std::string& path, bool settled, const std::function<bool(Output&)>& write,
                       InnerFile* inner = nullptr);
  // The forks of `layout` from `source`: the data fork at `dataPath`, the
  // rest as "._NAME" beside it.
  bool WriteForks(ByteSource& source, const struct AppleSingleLayout& layout, std::string dataPath,
                  bool settled);
  // TNEF (tnef_unpack.cpp). `container`, a whole section staged for `path`
  // that is a TNEF file by its type or name: the files inside are written
  // beside it. True when the container itself is to be dropped (the run
  // says so, and everything in it was written whole).
  bool UnpackTnef(FileOutput& container, const std::string& path);
  // The current input is a TNEF file: unpacked into the output directory.
  void UnpackTnefInput(ByteSource& source);
  // Where the files of a TNEF stream go: `directory`, or, for an input of
  // its own, the output place of the input; `title` names the container.
  struct TnefUnpack {
    std::string directory;
    std::string title;
    bool fromInput = false;
  };
  // The attachments of the stream (and of the messages inside it, up to a
  // depth): true when each was written whole and the stream is undamaged.
  bool UnpackTnefStream(ByteSource& source, const struct TnefRange& stream, const TnefUnpack& at,
                        unsigned depth);
  // The messages a container held as files of their own (NAME.eml), each
  // decoded as an input once the input they came from is done.
  void DecodeUnpackedMessages();
  std::vector<std::string> unpackedMessages_;
  // One file of a TNEF stream, named `name` in `at`: false unless written whole.
  bool WriteTnefFile(const TnefUnpack& at, const std::string& name,
                     const std::function<bool(Output&, bool&)>& write,
                     const struct TnefAttachment* from = nullptr, std::string* written = nullptr);
  // The final status, made from the outcome: `completed`, `aborted` or
  // `ended`, then the counts.
  void Finish(const char* completed, const char* aborted, const char* ended);

  DecodeServices services_;
  WatchedUi ui_;
  DecodeTables ownTables_;  // used when the options bring none
  DecodeContext ctx_;
  OutputStage stage_;
  BodyReader reader_;
  BodyResult body_;        // of the section at hand
  bool streamed_ = false;  // a section went to options.SendTo
  SectionRouter router_;
  SetPlacement placement_;
  // The listed input being read.
  static constexpr std::size_t kNoInput = static_cast<std::size_t>(-1);
  std::size_t currentInput_ = kNoInput;
};

}  // namespace korv
