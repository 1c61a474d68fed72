// SPDX-License-Identifier: MIT
#include "decode/naming_policy.h"

#include "host/message.h"
#include "util/utf8.h"

namespace korv {

NamingDecision DecideName(const NamingCase& c) {
  switch (c.choice) {
    case FilenameResult::Cancel:
      return {NamingStep::Skip};
    case FilenameResult::Abort:
      return {NamingStep::ConfirmAbort};
    case FilenameResult::KeepBoth:
      return {NamingStep::TakeFreeName};
    case FilenameResult::Ok:
    case FilenameResult::OkOverwrite:
      break;
  }
  if (!PlainName(c.name)) return {NamingStep::Prompt, FileCause::BadPath};
  if (c.probe == FileCause::FileNotFound) return {NamingStep::Write};
  if (c.probe == FileCause::None && c.choice == FilenameResult::OkOverwrite) {
    // Replacing a file the run reads from would destroy its data: refused
    // before the user is asked to confirm something that can't be done.
    if (c.namesInput) return {NamingStep::RefuseInput};
    if (!c.overwriteConfirmed) return {NamingStep::ConfirmOverwrite};
    return {NamingStep::Replace};
  }
  return {NamingStep::Prompt, c.probe};
}

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

PromptReason ReasonOf(FileCause probe) {
  switch (probe) {
    case FileCause::None:
      return PromptReason::Exists;
    case FileCause::FileNotFound:
      return PromptReason::NotFound;
    case FileCause::IsLink:
      return PromptReason::IsLink;
    default:
      return PromptReason::Unusable;
  }
}

const char* ProbePromptText(FileCause cause) {
  switch (cause) {
    case FileCause::None:
      return "File already exists!";
    case FileCause::Generic:
      return "An unknown error has occurred!";
    case FileCause::FileNotFound:
      return "File was not found!";
    case FileCause::BadPath:
      return "Invalid filepath!";
    case FileCause::AccessDenied:
    case FileCause::ReadOnly:
      return "File already exists and access denied!";
    case FileCause::HardIO:
      return "Hardware error!";
    case FileCause::SharingViolation:
      return "File currently is in use!";
    case FileCause::IsLink:
      return kLinkNotFollowed;
    case FileCause::DirectoryDenied:
      return "Directory access denied!";
    case FileCause::DirectoryReplaced:
      return "Directory was moved or replaced!";
    default:
      return "Unknown Error!";
  }
}

FilenameResult UnattendedChoice(PromptReason reason, bool nameExists) {
  // Overwriting is never chosen for the user, and an existing file is kept.
  if (nameExists) return FilenameResult::KeepBoth;
  switch (reason) {
    case PromptReason::DefaultName:
    case PromptReason::Exists:  // taken when asked, free again now
    case PromptReason::NotFound:
      return FilenameResult::Ok;
    default:
      return FilenameResult::Cancel;
  }
}

std::string NumberedName(const std::string& name, unsigned long n) {
  // Names longer than this can't be made on the usual file systems.
  constexpr std::size_t kMaxNameBytes = 255;
  std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot);
  const std::string suffix = " (" + std::to_string(n) + ")" + name.substr(dot);
  if (stem.size() + suffix.size() > kMaxNameBytes) {
    if (suffix.size() >= kMaxNameBytes) return "";
    // Half a character makes a name no program shows (and some file
    // systems refuse).
    stem.resize(CharacterStart(stem, kMaxNameBytes - suffix.size()));
  }
  return stem + suffix;
}

}  // namespace korv
