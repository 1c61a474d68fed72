// One encode run: every listed file into its own output, all into one output,
// or into the clipboard, with the progress dialog kept up to date.
#pragma once

#include "encode/encode_options.h"
#include "host/allocator.h"
#include "host/clipboard.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace korv {

struct EncodeServices {
  OperationUi& ui;
  FilenamePrompter& filenames;
  Clipboard* clipboard;  // null where there is none (the terminal)
  Random& random;
  const Clock& clock;
  Allocator& alloc;
};

class EncodeOperation {
 public:
  EncodeOperation(const EncodeOptions& options, EncodeServices services);
  // EncodeFiles (by options.Mode) or EncodeToClipboard by options.ToClipboard;
  // ends with ui.SetStatus(final) and ui.OperationFinished(final).
  void Run();
  const RunState& State() const { return state_; }
  // Any failure message shown, a skip, an abort or a failed write.
  bool Failed() const { return failed_; }

 private:
  void EncodeFiles();
  void EncodeToClipboard();

  const EncodeOptions& options_;
  EncodeServices services_;
  RunState state_;
  bool failed_ = false;
};

}  // namespace korv
