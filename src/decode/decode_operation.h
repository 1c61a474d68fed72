// One decode run: every encoded section of the listed files (or of the
// clipboard text) into its own output file, with the prompts it needs.
#pragma once

#include <cstddef>

#include "decode/decode_context.h"
#include "decode/decode_options.h"
#include "host/allocator.h"
#include "host/clipboard.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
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
};

class DecodeOperation {
 public:
  DecodeOperation(const DecodeOptions& options, DecodeServices services);
  // The whole operation: the file list, or the clipboard text when
  // options.ClipboardSource is set. Ends with ui.SetStatus(final) and
  // ui.OperationFinished(final).
  void Run();
  const RunState& State() const;
  // Something failed or was skipped (the command line's exit status 1): an
  // error message was shown, the user skipped or aborted, or a write failed.
  bool Failed() const;

 private:
  void RunFileList();
  void RunClipboard();
  void RunSections();
  void DecodeSection(int state);
  bool ReadClipboardText(std::string& text);
  void Finish(const char* completed, const char* aborted);
  void ShowError(const Message& m);

  DecodeServices services_;
  DecodeContext ctx_;
  bool failed_ = false;
};

}  // namespace korv
