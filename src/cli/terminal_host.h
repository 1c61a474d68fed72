// SPDX-License-Identifier: MIT
// The document's front end on a terminal: both operations run directly with
// the terminal user interface; there is no view, no file dialog and no
// clipboard.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document_host.h"
#include "cli/terminal_ui.h"
#include "encode/envelope.h"
#include "host/input_source.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "platform/stream_output.h"
#include "platform/temp_file.h"

namespace korv {

class TerminalHost : public DocumentHost {
 public:
  // `random` names the private converted copies.
  TerminalHost(TerminalUi& ui, Random& random) : ui_(ui), random_(&random) {}
  // The private converted copies this run made go with it.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  Answer ShowMessage(const Message& message) override { return ui_.ShowMessage(message); }
  std::vector<std::string> AskOpenFiles(const std::vector<FileFilter>&) override { return {}; }
  RunOutcome RunDecode(const DecodeOptions& options, Random& random) override;
  RunOutcome RunEncode(const EncodeOptions& options, Random& random) override;
  // The written paths, one a line, on stdout.
  void ShowOutputList(const OutputList& outputs, int mode) override;
  // Into a private temporary copy unless the user asks to keep one.
  bool RunConversion(ConvertTextModel& model) override;
  // An encode's one message is written to `out` as it is made, instead of
  // being named (encoding to standard output).
  void SendEncodedTextTo(StreamOutput* out) { sendTo_ = out; }
  // A decode's one section is written to `out` as it is decoded, instead of
  // being named (decoding to standard output).
  void SendDecodedDataTo(StreamOutput* out) { decodeTo_ = out; }
  // The listed input `path` stands for standard input: a pipe is read once,
  // as it comes, with what must be read again kept in `holdDirectory` (see
  // StreamSource); a regular file is read as any file.
  void ReadStandardInputAs(std::string path, std::string holdDirectory) {
    stdinPath_ = std::move(path);
    holdDirectory_ = std::move(holdDirectory);
  }
  // Opens a listed input as the run reads it (see ReadStandardInputAs);
  // unset when standard input is not among them.
  std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> InputOpener();
  // Every message an encode writes carries this addressing.
  void AddressMessages(MailHeaders mail) { mail_ = std::move(mail); }
  // A decode opens the inputs these sources hold through them.
  void ReadInputsFrom(std::vector<InputSource*> sources) { sources_ = std::move(sources); }
  // The listed inputs of the last decode, each with whether it was decoded whole.
  const std::vector<std::pair<std::string, bool>>& DecodedInputs() const { return decoded_; }
  void OpenHelp() override {}
  bool ClipboardHasText() override { return false; }
  bool ViewExists() override { return false; }
  void ClearList() override {}
  bool InsertEntry(const std::string&) override { return false; }
  void SetMaxTextWidth(int) override {}

 private:
  TerminalUi& ui_;
  Clock clock_;
  Random* random_;
  std::vector<std::unique_ptr<PrivateCopy>> privateCopies_;
  StreamOutput* sendTo_ = nullptr;
  StreamOutput* decodeTo_ = nullptr;
  std::string stdinPath_;
  std::string holdDirectory_;
  MailHeaders mail_;
  std::vector<InputSource*> sources_;
  std::vector<std::pair<std::string, bool>> decoded_;
};

}  // namespace korv
