// SPDX-License-Identifier: MIT
// The logic of the "Filename Modification..." dialog, which the Qt dialog and
// the terminal prompt both wrap: enabling per mode, the name limit, the
// trailing "/" on the directory and the typed answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/filename_prompt.h"
#include "host/message.h"

namespace korv {

class FilenameDialogModel {
 public:
  static constexpr std::size_t kMaxName = 256;

  // On showing: overwrite and abort cleared, controls enabled per mode.
  explicit FilenameDialogModel(const FilenameRequest& request);

  bool ClearPathEnabled() const { return !request_.fileNameMode; }
  bool NameEnabled() const { return request_.fileNameMode; }
  bool AbortEnabled() const { return request_.fileNameMode; }
  bool OverwriteEnabled() const { return request_.fileNameMode; }

  const std::string& Prompt() const { return request_.prompt; }
  const std::string& Directory() const { return request_.directory; }
  const std::string& Name() const { return request_.name; }

  void SetName(std::string name);  // kept to 256 characters
  // Only from "&Path" (the picker) and "Clear File &Path": typing into the
  // directory box changes nothing.
  void SetDirectory(std::string directory);

  // "&OK" (overwrite false) and "OK + Overwrite" (true). nullopt: the dialog
  // closes with that answer. A Message: show it, the dialog stays open.
  std::optional<Message> Ok(bool overwrite);
  void Cancel();
  void Abort();
  // "Keep &Both": only for a name that exists; the section goes under the
  // next free numbered name.
  void KeepBoth();
  bool KeepBothEnabled() const { return request_.exists && request_.fileNameMode; }
  // "Apply to all remaining": the answer stands for every existing file
  // after this one (only offered for a name that exists).
  void SetApplyToAll(bool on) { applyToAll_ = on && KeepBothEnabled(); }
  // The answer after Ok/Cancel/Abort.
  FilenameAnswer Answer() const { return answer_; }

 private:
  FilenameRequest request_;
  FilenameAnswer answer_;
  bool applyToAll_ = false;
};

}  // namespace korv
