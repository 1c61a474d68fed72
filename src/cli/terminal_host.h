// The document's front end on a terminal: both operations run directly with
// the terminal user interface; there is no view, no file dialog and no
// clipboard.
#pragma once

#include "app/document_host.h"
#include "cli/terminal_ui.h"
#include "platform/clock.h"

namespace korv {

class TerminalHost : public DocumentHost {
 public:
  explicit TerminalHost(TerminalUi& ui) : ui_(ui) {}

  Answer ShowMessage(const Message& message) override { return ui_.ShowMessage(message); }
  std::vector<std::string> AskOpenFiles(const std::vector<FileFilter>&) override { return {}; }
  RunOutcome RunDecode(const DecodeOptions& options, Random& random) override;
  RunOutcome RunEncode(const EncodeOptions& options, Random& random) override;
  // The written paths, one a line, on stdout.
  void ShowOutputList(const OutputList& outputs, int mode) override;
  bool RunConversion(ConvertTextModel& model) override { return ui_.RunConversion(model); }
  void OpenHelp() override {}
  bool ClipboardHasText() override { return false; }
  bool ViewExists() override { return false; }
  void ClearList() override {}
  bool InsertEntry(const std::string&) override { return false; }
  void SetMaxTextWidth(int) override {}

 private:
  TerminalUi& ui_;
  Clock clock_;
};

}  // namespace korv
