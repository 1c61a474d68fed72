// SPDX-License-Identifier: MIT
// The "Filename Modification..." prompt: a directory and (in file-name mode) a
// file name, answered with OK, "OK + Overwrite", "&Cancel" or "&Abort Operation".
#pragma once

#include <cstdint>
#include <string>

namespace korv {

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
};

enum class FilenameResult { Ok, OkOverwrite, Cancel, Abort };

struct FilenameAnswer {
  FilenameResult result = FilenameResult::Cancel;
  std::string directory;  // after Ok/OkOverwrite: empty or ending with "/"
  std::string name;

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
