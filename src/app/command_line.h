// SPDX-License-Identifier: MIT
// The command line: switches that override settings for one run and start a
// decode or encode operation on a file specification.
#pragma once

#include <string>
#include <vector>

#include "app/settings.h"
#include "decode/decode_options.h"
#include "host/message.h"

namespace korv {

enum class CommandLineOperation { None, Decode, Encode };

inline constexpr const char* kCommandLineError = "Error in command line arguments!";

// `text` is the raw command line after the program name, double quotes
// intact: switches, then a quoted file specification (wildcards "*" and "?"
// in its last component) and an optional quoted output directory. Matching
// files are appended to `files`. A file specification without "/" is looked for
// in `currentDirectory` (which ends with "/").
CommandLineOperation ParseCommandLine(const std::string& text, Settings& settings, FileList& files,
                                      MessageHost& messages, const std::string& currentDirectory);

// The command line as a shell delivers it, turned back into the raw text.
struct CommandLineText {
  std::string raw;
  // Further file arguments (a wildcard the shell already expanded): added to
  // the list after those the raw text names.
  std::vector<std::string> moreFiles;
  // The caller has already left directories out of moreFiles: they are not
  // looked at again.
  bool moreFilesChecked = false;
  // An output directory that the raw text can't carry (it holds a double
  // quote); it replaces the one the raw text gives.
  std::string outputDirectory;
  // A listed file that holds a copy of standard input: it is named
  // kStandardInputName in what the user sees.
  std::string standardInputCopy;
};

inline constexpr const char* kStandardInputName = "(standard input)";

// True when `arg` is exactly one of the program's switches (any case).
bool IsSwitch(const std::string& arg);

// Switches stay bare and every other argument is quoted. A single argument
// that holds a double quote is taken as the raw text itself; with other
// arguments, names holding one go to moreFiles (all names do, in order). With several
// file arguments, the last names the output directory when it is an existing
// directory or ends with "/"; the rest are files.
CommandLineText RebuildCommandLine(const std::vector<std::string>& args);

// A command line of names only, each an existing file, as a file manager
// passes them ("korv32 %F"): the files to put in the list, in order, with
// relative names made full. Empty when any argument is a switch or names
// nothing that exists, so that such a command line is parsed as before.
std::vector<std::string> FilesToOpen(const std::vector<std::string>& args,
                                     const std::string& currentDirectory);

// The same from arguments already sorted: switches, input names (the first
// becomes the file specification, unless one of them holds a double quote)
// and the output directory (may be empty). Nothing is guessed. `names` is
// taken over: a list of many thousand files is not copied.
CommandLineText BuildCommandLine(const std::vector<std::string>& switches,
                                 std::vector<std::string> names, const std::string& outDir);

}  // namespace korv
