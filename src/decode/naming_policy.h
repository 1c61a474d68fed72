// SPDX-License-Identifier: MIT
// The output-naming policy that the decode run, the encode run and the
// terminal's unattended answers share: what becomes of a path the user (or a
// standing answer) chose, given what the probe found there. Pure: the callers
// probe, ask and write; this only decides, so that every path through the
// prompts checks the same things in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/filename_prompt.h"
#include "platform/file_error.h"

namespace korv {

// The next step for one candidate path.
enum class NamingStep : uint8_t {
  Write,             // the name is free: create the file (only while it still is)
  Replace,           // replace the file there
  ConfirmOverwrite,  // ask "Overwrite Existing File?", then decide again
  RefuseInput,       // say that an input is never overwritten, then prompt again
  TakeFreeName,      // write under the next free name "name (N).ext"
  Prompt,            // prompt for another name, for `reason`
  Skip,              // leave this output out
  ConfirmAbort,      // ask whether to abort the run; No prompts again
};

struct NamingCase {
  std::string_view name;  // the file name alone (one path component)
  // The probe of directory + name: FileNotFound free, None taken, else why
  // it can't be used.
  FileCause probe = FileCause::FileNotFound;
  // The user's answer for this path; Ok for a path nobody was asked about.
  FilenameResult choice = FilenameResult::Ok;
  bool namesInput = false;          // the path is a file this run reads
  bool overwriteConfirmed = false;  // replacing was confirmed (or is the standing answer)
};

struct NamingDecision {
  NamingStep step;
  // For Prompt: why the path can't be taken as it is (None: it exists), for
  // ProbePromptText and ReasonOf.
  FileCause cause = FileCause::None;
};

// In this order: the user's own way out (skip, abort, keep both); a name
// that is not one plain component, which would put the output outside the
// chosen directory; a free name; an existing file replaced only when asked
// for, never an input, and only once confirmed; anything else prompts.
NamingDecision DecideName(const NamingCase& c);

// A name that is one plain component: not empty, ".", ".." or holding "/".
bool PlainName(std::string_view name);

// The prompt's reason for a probe outcome (None = the file exists).
PromptReason ReasonOf(FileCause probe);

// The conflict prompt text for a probe outcome (None = the file exists).
const char* ProbePromptText(FileCause cause);

// The answer given for the user when no one can be asked: an existing name
// keeps both files (the section goes under a free numbered name), a path
// that is merely confirmed or free is taken, anything else is skipped.
FilenameResult UnattendedChoice(PromptReason reason, bool nameExists);

// "name.ext" -> "name (n).ext", the stem cut at a character's start so that
// the name fits a file system's 255 bytes; empty when no such name fits.
std::string NumberedName(const std::string& name, unsigned long n);

}  // namespace korv
