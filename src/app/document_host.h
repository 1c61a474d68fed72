// SPDX-License-Identifier: MIT
// What the document needs of its front end: the file-open dialog, the modal
// progress dialogs of both operations, the output files dialog, the text
// conversion dialog, help, the clipboard test and the view's list.
#pragma once

#include <string>
#include <vector>

#include "app/run_summary.h"
#include "decode/decode_options.h"
#include "encode/encode_options.h"
#include "host/message.h"

namespace korv {

// One entry of the file-open dialog's filter list.
struct FileFilter {
  std::string description;
  std::string patterns;
};

class ConvertTextModel;  // util/line_ends.h
class Random;            // platform/random.h

// How an operation shown by the front end ended. Failed: a failure was
// shown, something was skipped or the user aborted (the command line's exit
// status 1).
enum class RunOutcome { Completed, Failed };

class DocumentHost : public MessageHost {
 public:
  // Multiple selection; an empty list means cancelled.
  virtual std::vector<std::string> AskOpenFiles(const std::vector<FileFilter>& filters) = 0;
  // Shows the decode progress dialog modally and runs the operation in it,
  // with the document's generator; returns when the dialog is closed.
  [[nodiscard]] virtual RunOutcome RunDecode(const DecodeOptions& options, Random& random) = 0;
  [[nodiscard]] virtual RunOutcome RunEncode(const EncodeOptions& options, Random& random) = 0;
  // mode: 1 decode output, 2 encode output.
  virtual void ShowOutputList(const OutputList& outputs, int mode) = 0;
  // The end-of-run summary of a decode over several inputs (the terminal
  // prints its summary line instead).
  virtual void ShowSummary(const RunSummary&) {}
  // Asks for a mailbox on a server (offering `last`) and checks it: its URL,
  // or empty when cancelled or refused (said). Front ends without mailboxes
  // return empty.
  virtual std::string AskMailbox(const std::string& /*last*/) { return {}; }
  // The text conversion dialog; true = OK.
  virtual bool RunConversion(ConvertTextModel& model) = 0;
  virtual void OpenHelp() = 0;
  virtual bool ClipboardHasText() = 0;
  // The view's list (no-ops in the terminal).
  virtual bool ViewExists() = 0;
  virtual void ClearList() = 0;
  virtual bool InsertEntry(const std::string& path) = 0;
  virtual void SetMaxTextWidth(int width) = 0;
};

}  // namespace korv
