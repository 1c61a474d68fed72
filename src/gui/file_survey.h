// SPDX-License-Identifier: MIT
// What one listed file holds, for the list's columns and File Details: its
// size and each encoded section with its format, name and parts, found by
// the same survey the terminal's --list makes. This is the desktop's one
// door to that survey; nothing is written and nothing is asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode_options.h"
#include "decode/section_survey.h"

namespace korv {

// Enough of a file's status to tell that it changed since it was read.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t modified = 0;  // milliseconds since the epoch
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

struct FileSurvey {
  FileStamp stamp;         // the file as it was read
  bool readable = false;   // exists and may be read
  bool converted = false;  // old Mac line ends: the decode converts it first
  std::string failure;     // why it could not be read (the message a decode shows)
  std::vector<SurveyedSection> sections;
};

// Surveys `path` with the decode settings of `options` (its file list is
// not used). Setting `stop` ends the scan early; the result is then of no use.
FileSurvey SurveyFile(const DecodeOptions& options, const std::string& path,
                      const std::atomic<bool>& stop);

}  // namespace korv
