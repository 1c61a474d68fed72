// SPDX-License-Identifier: MIT
// The "Filename Modification..." prompt: a directory and (in file-name mode) a
// file name, answered with OK, "OK + Overwrite", "&Cancel" or "&Abort Operation".
#pragma once

#include <cstdint>
#include <string>

namespace korv {

// Why the prompt is shown, for a prompter that answers by itself: the
// prompt line is for the user to read, this is for the code to branch on.
enum class PromptReason : uint8_t {
  Other,        // a prompt of its caller's own (renaming a converted copy, ...)
  DefaultName,  // the default name is offered for confirmation
  Exists,       // a file of that name exists
  NotFound,     // the path names nothing yet
  IsLink,       // the name is a symbolic link, which is never written through
  Unusable,     // the path can't be written (bad path, access denied, ...)
};

struct FilenameRequest {
  std::string prompt;        // the prompt line
  std::string directory;     // empty, or ends with "/"
  std::string name;          // at most 256 characters are kept
  bool fileNameMode = true;  // false: only the directory is edited
  // The input file the request is about (a decoded section's), or empty.
  std::string input = {};
  // Which decoded section asks (0: not known). A prompter answering by itself
  // counts repeated prompts within one section only.
  uint64_t section = 0;
  // The name is that of a file that exists: the prompt also offers to keep
  // both files and to give the same answer for every such file after it.
  bool exists = false;
  PromptReason reason = PromptReason::Other;
};

// KeepBoth: the section is written under the next free name "name (N).ext".
enum class FilenameResult { Ok, OkOverwrite, Cancel, Abort, KeepBoth };

struct FilenameAnswer {
  FilenameResult result = FilenameResult::Cancel;
  std::string directory;  // after Ok/OkOverwrite: empty or ending with "/"
  std::string name;
  // Overwrite (OkOverwrite), skip (Cancel) or keep both (KeepBoth) every
  // existing file for the rest of the run without asking again.
  bool toAll = false;

  bool Accepted() const {
    return result == FilenameResult::Ok || result == FilenameResult::OkOverwrite;
  }
  std::string Path() const { return directory + name; }
};

class FilenamePrompter {
 public:
  virtual ~FilenamePrompter() = default;
  virtual FilenameAnswer AskFilename(const FilenameRequest& request) = 0;
};

}  // namespace korv
