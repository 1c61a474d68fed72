// SPDX-License-Identifier: MIT
#include "encode/encode_naming.h"

#include "codecs/format_table.h"
#include "decode/naming_policy.h"
#include "platform/files.h"

namespace korv {

namespace {

constexpr const char* kAbortQuestion = "Abort Encoding Operation?";

// Without a list of inputs no path counts as one.
bool NamesAnInput(const std::string& path, const FileList* inputs) {
  if (!inputs) return false;
  for (const std::string& input : *inputs)
    if (SameFile(path, input)) return true;
  return false;
}

class NamingPrompts {
 public:
  NamingPrompts(FilenamePrompter& filenames, MessageHost& messages)
      : filenames_(filenames), messages_(messages) {}

  FilenameAnswer Ask(const char* prompt, PromptReason reason, const std::string& directory,
                     const std::string& name) {
    FilenameRequest request{prompt, directory, name, true};
    request.reason = reason;
    return filenames_.AskFilename(request);
  }
  // The conflict prompt for a probe outcome (None: the file exists).
  FilenameAnswer AskAbout(FileCause cause, const std::string& directory, const std::string& name) {
    return Ask(ProbePromptText(cause), ReasonOf(cause), directory, name);
  }
  bool Confirm(const char* question) {
    return messages_.ShowMessage({question, kCaptionConfirm, Buttons::YesNo, Icon::Question}) ==
           Answer::Yes;
  }
  void RefuseInput(const std::string& path) {
    messages_.ShowMessage({kInputRefused + path, kCaptionFileError, Buttons::Ok, Icon::Error});
  }

 private:
  FilenamePrompter& filenames_;
  MessageHost& messages_;
};

}  // namespace

std::string_view EncodeExtension(CodeFormat format) { return FormatOf(format).extension; }

// For ".uue", "a.tar.gz" becomes "a.tar.uue". A name without a dot is kept whole, since substr
// takes npos as the full length; one whose only dot comes first, such as ".profile", leaves just
// the extension.
std::string DefaultEncodeName(const std::string& directory, const std::string& name,
                              CodeFormat format) {
  if (name.empty()) return directory;
  return directory + name.substr(0, name.rfind('.')) + std::string(EncodeExtension(format));
}

// Works in two stages: the default name is offered first if the options ask for that, then the
// path is probed and DecideName picks the next step until one of them returns. `path` is rewritten
// along the way, so it may have changed even when the result is Skip or Abort.
EncodeChoice ChooseEncodeOutput(std::string& path, const EncodeOptions& options,
                                FilenamePrompter& filenames, MessageHost& messages) {
  NamingPrompts prompts(filenames, messages);
  std::string directory =
      options.DefaultDirectory.empty() ? DirectoryPart(path) : options.DefaultDirectory;
  std::string name = NamePart(path);
  path = directory + name;

  if (!options.UseDefaultFilename) {
    // Cancel skips this file at once. Other refusals ask whether to abort, and a No there offers
    // the same name again.
    for (;;) {
      FilenameAnswer answer =
          prompts.Ask(kAcceptDefaultName, PromptReason::DefaultName, directory, name);
      if (answer.Accepted()) {
        directory = answer.directory;
        name = answer.name;
        path = directory + name;
        break;
      }
      if (answer.result == FilenameResult::Cancel) return EncodeChoice::Skip;
      if (prompts.Confirm(kAbortQuestion)) return EncodeChoice::Abort;
    }
  }

  FileCause probe = ProbeFile(path);
  // Kept apart from `probe`, which stays the state of `path` itself: the steps below may have the
  // prompt tell of something else, such as a numbered name that failed.
  FileCause shown = probe;  // what the conflict prompt is about
  FilenameResult choice = FilenameResult::Ok;
  bool confirmed = false;
  for (;;) {
    // The inputs are compared only when the user chose to overwrite a file that exists.
    const bool namesInput = probe == FileCause::None && choice == FilenameResult::OkOverwrite &&
                            NamesAnInput(path, options.Files);
    const NamingDecision d = DecideName({name, probe, choice, namesInput, confirmed});
    switch (d.step) {
      case NamingStep::Write:
        return EncodeChoice::Proceed;
      case NamingStep::Replace:
        return EncodeChoice::Replace;
      case NamingStep::ConfirmOverwrite:
        // Set before the question, so that a No leads to the prompt for an existing file. A Yes
        // goes round again without a prompt, with the same path and `confirmed` set.
        shown = FileCause::None;
        if (prompts.Confirm(kOverwriteQuestion)) {
          confirmed = true;
          continue;
        }
        break;
      case NamingStep::RefuseInput:
        prompts.RefuseInput(path);
        shown = FileCause::None;
        break;
      case NamingStep::TakeFreeName:
        // The first numbered name that is free.
        for (unsigned long n = 1;; ++n) {
          std::string candidate = NumberedName(name, n);
          if (candidate.empty()) {
            shown = FileCause::BadPath;
            break;
          }
          shown = ProbeFile(directory + candidate);
          if (shown == FileCause::None) continue;
          if (shown != FileCause::FileNotFound) break;
          path = directory + candidate;
          return EncodeChoice::Proceed;
        }
        break;
      case NamingStep::Skip:
        return EncodeChoice::Skip;
      case NamingStep::ConfirmAbort:
        if (prompts.Confirm(kAbortQuestion)) return EncodeChoice::Abort;
        break;  // the last probe stands
      case NamingStep::Prompt:
        shown = d.cause;
        break;
    }
    FilenameAnswer answer = prompts.AskAbout(shown, directory, name);
    choice = answer.result;
    // A Yes holds for one name only and must not carry over to the next answer.
    confirmed = false;
    // Cancel and Abort bring no new name: the old path and its probe stay, and DecideName acts on
    // the choice in the next pass.
    if (choice != FilenameResult::Cancel && choice != FilenameResult::Abort) {
      directory = answer.directory;
      name = answer.name;
      path = directory + name;
      probe = ProbeFile(path);
    }
  }
}

}  // namespace korv
