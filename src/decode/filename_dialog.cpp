// SPDX-License-Identifier: MIT
#include "decode/filename_dialog.h"

#include <utility>

#include "platform/files.h"
#include "util/utf8.h"

namespace korv {

namespace {

// Cuts `name` after kMaxName characters. UTF-8 continuation bytes don't count,
// so a name is never cut inside a character.
void KeepToLimit(std::string& name) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsUtf8Continuation(static_cast<unsigned char>(name[i]))) continue;
    // The cut falls where character 257 starts, so 256 whole characters stay, however many bytes
    // each takes.
    if (++chars > FilenameDialogModel::kMaxName) {
      name.resize(i);
      return;
    }
  }
}

}  // namespace

FilenameDialogModel::FilenameDialogModel(const FilenameRequest& request) : request_(request) {
  KeepToLimit(request_.name);
  // Cancel stands as the answer until Ok() or Abort() replaces it.
  answer_.result = FilenameResult::Cancel;
  answer_.directory = request_.directory;
  answer_.name = request_.name;
}

// Changes the request alone; Answer() gives the earlier name until Ok(), Cancel() or Abort()
// copies the new one.
void FilenameDialogModel::SetName(std::string name) {
  KeepToLimit(name);
  request_.name = std::move(name);
}

void FilenameDialogModel::SetDirectory(std::string directory) {
  request_.directory = std::move(directory);
}

std::optional<Message> FilenameDialogModel::Ok(bool overwrite) {
  if (request_.fileNameMode && request_.name.empty()) {
    return Message{"Filename cannot be empty!", "Error", Buttons::Ok, Icon::Warning};
  }
  request_.directory = WithTrailingSlash(request_.directory);
  // "OK + Overwrite" exists only in the file-name mode.
  answer_.result =
      overwrite && OverwriteEnabled() ? FilenameResult::OkOverwrite : FilenameResult::Ok;
  answer_.directory = request_.directory;
  answer_.name = request_.name;
  // Only an overwrite stands for the rest: an OK names this file alone.
  answer_.toAll = applyToAll_ && answer_.result == FilenameResult::OkOverwrite;
  return std::nullopt;
}

void FilenameDialogModel::Cancel() {
  answer_.result = FilenameResult::Cancel;
  answer_.directory = request_.directory;
  answer_.name = request_.name;
  answer_.toAll = applyToAll_;
}

void FilenameDialogModel::KeepBoth() {
  if (!KeepBothEnabled()) return Cancel();
  answer_.result = FilenameResult::KeepBoth;
  answer_.directory = WithTrailingSlash(request_.directory);
  answer_.name = request_.name;
  answer_.toAll = applyToAll_;
}

void FilenameDialogModel::Abort() {
  if (!AbortEnabled()) return Cancel();
  answer_.toAll = false;
  answer_.result = FilenameResult::Abort;
  answer_.directory = request_.directory;
  answer_.name = request_.name;
}

}  // namespace korv
