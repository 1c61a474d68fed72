// SPDX-License-Identifier: MIT
// One encode run: every listed file into its own output, all into one output,
// or into the clipboard, with the progress dialog kept up to date.
#pragma once

#include <string>

#include "encode/encode_naming.h"
#include "encode/encode_options.h"
#include "host/allocator.h"
#include "host/clipboard.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "host/run_state.h"
#include "platform/clock.h"
#include "platform/output_dir.h"
#include "platform/random.h"

namespace korv {

class BinaryInput;
class CodecHost;
class FileOutput;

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
  // Encodes the listed files, each into its own output or all into one (by
  // options.Mode), or onto the clipboard when options.ToClipboard is set.
  // Ends with ui.SetStatus(final) and ui.OperationFinished(final).
  void Run();
  const RunState& State() const { return state_; }
  // Any failure message shown, a skip, an abort or a failed write.
  bool Failed() const { return failed_; }

 private:
  // Run() with the work on a thread of its own at options.Priority.
  void RunOnWorkThread();
  void EncodeAllToOne(CodecHost& host);
  void EncodeEach(CodecHost& host);
  void EncodeToClipboard(CodecHost& host);
  // One message holding every input (one-file mode and the clipboard).
  void WriteMessage(CodecHost& host, Output& output, const std::string& outputFile,
                    const std::string& boundary);
  // The steps for one input inside an open envelope; `outputFile` is the
  // file being written, which is never read into itself.
  void EncodePart(CodecHost& host, const std::string& inputPath, Output& output,
                  const std::string& outputFile, const std::string& boundary);
  // Opens the input, or tells the user why it can't be opened.
  bool OpenInput(CodecHost& host, const std::string& path, BinaryInput& input);
  // The encoder of options.Format, then the check for a read error.
  void EncodeBody(CodecHost& host, BinaryInput& input, const std::string& inputPath,
                  const std::string& name, Output& output);
  void ShowFileError(CodecHost& host, const std::string& text, Icon icon = Icon::Error);
  // An input larger than the format's encoder takes: refused (the encoder
  // says why) before any output is made.
  bool RefusedAsTooLarge(CodecHost& host, BinaryInput& input, const std::string& name);
  void PutInPlace(CodecHost& host, FileOutput& output, std::string& path, EncodeChoice choice,
                  bool cutShort);
  // The one message written as it is made to options_.SendTo (standard output).
  void EncodeToStream(CodecHost& host, const std::string& boundary);
  // Opens `output` staged in the run's open directory of `path`.
  FileCause Stage(FileOutput& output, const std::string& path);
  void Finish(CodecHost& host, const char* completed, const char* aborted, const char* ended);

  const EncodeOptions& options_;
  EncodeServices services_;
  RunState state_;
  bool failed_ = false;
  // The path the one-file output will take once it is whole.
  std::string finalOutput_;
  int partsWritten_ = 0;
  // An input of the output being written could not be read to its end.
  bool readFailed_ = false;
  // Every directory an output goes into, opened once (see output_dir.h).
  OutputDirs dirs_;
};

}  // namespace korv
