// SPDX-License-Identifier: MIT
#include "encode/encode_naming.h"

#include "codecs/format_table.h"
#include "decode/output_conflicts.h"
#include "platform/files.h"

namespace korv {

namespace {

// Builds the default name of an encoded file and settles with the user where it is written.
// ChooseEncodeOutput first applies the default directory, then may ask for a name, and finally
// probes the path, prompting until it is free or a replacement is confirmed. The path, directory
// and name change together, so each prompt starts from the last accepted answer.
constexpr const char* kAbortQuestion = "Abort Encoding Operation?";

// Without a list there is nothing to protect, so the answer is false.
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

  FilenameAnswer Ask(const char* prompt, const std::string& directory, const std::string& name) {
    return filenames_.AskFilename({prompt, directory, name, true});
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

std::string DefaultEncodeName(const std::string& directory, const std::string& name,
                              CodeFormat format) {
  if (name.empty()) return directory;
  // Only the last extension goes: "a.tar.gz" keeps "a.tar". With no dot, rfind gives npos and
  // substr keeps the whole name. No separator is added, so the directory must bring its own.
  return directory + name.substr(0, name.rfind('.')) + std::string(EncodeExtension(format));
}

EncodeChoice ChooseEncodeOutput(std::string& path, const EncodeOptions& options,
                                FilenamePrompter& filenames, MessageHost& messages) {
  NamingPrompts prompts(filenames, messages);
  std::string directory =
      options.DefaultDirectory.empty() ? DirectoryPart(path) : options.DefaultDirectory;
  std::string name = NamePart(path);
  path = directory + name;

  if (!options.UseDefaultFilename) {
    for (;;) {
      FilenameAnswer answer = prompts.Ask(kAcceptDefaultName, directory, name);
      // Accepting a name here does not permit overwriting; a path that exists is asked about again
      // below.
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

  // A missing file is the good case: the name is free.
  FileCause probe = ProbeFile(path);
  // This also runs when the default name is used unasked, so an existing file still brings up a
  // prompt.
  while (probe != FileCause::FileNotFound) {
    FilenameAnswer answer = prompts.Ask(ProbePromptText(probe), directory, name);
    if (answer.result == FilenameResult::Cancel) return EncodeChoice::Skip;
    if (answer.result == FilenameResult::Abort) {
      if (prompts.Confirm(kAbortQuestion)) return EncodeChoice::Abort;
      continue;  // the last probe stands
    }
    directory = answer.directory;
    name = answer.name;
    path = directory + name;
    probe = ProbeFile(path);
    // Replacing takes both an overwrite answer for this very path and the confirmation below; a
    // plain OK on an existing file just prompts again.
    if (probe == FileCause::None && answer.result == FilenameResult::OkOverwrite) {
      // Replacing an input would destroy what is about to be encoded.
      if (NamesAnInput(path, options.Files)) {
        prompts.RefuseInput(path);
        // The probe still says the file exists, so the loop asks for another name.
        continue;
      }
      if (prompts.Confirm(kOverwriteQuestion)) return EncodeChoice::Replace;
    }
  }
  // The path was free only at the last probe, so the caller must still handle a file that appears
  // before the output is put in place.
  return EncodeChoice::Proceed;
}

}  // namespace korv
