// SPDX-License-Identifier: MIT
// The command line as a typed request: the operation, the settings its
// switches override for one run, the inputs and the output directory. Made
// once, from the program's arguments (the terminal and the desktop program)
// or from the text form of one command-line string, and run by the document.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/command_switches.h"
#include "app/settings.h"
#include "decode/decode_options.h"

namespace korv {

inline constexpr const char* kCommandLineError = "Error in command line arguments!";
inline constexpr const char* kStandardInputName = "(standard input)";

struct CommandRequest {
  // None: the command line names no operation, or no input (an error).
  CommandLineOperation operation = CommandLineOperation::None;
  SwitchSettings switches;
  // Inputs named by a pattern ("*" and "?" in its last part), read when the
  // request runs; a name without "/" is looked for in the current directory.
  std::string fileSpec;
  // Further inputs, in order, after the pattern's matches.
  FileList files;
  // Directories among `files` were already read or left out by the caller;
  // otherwise a maildir gives its messages and other directories nothing.
  bool filesChecked = false;
  // Where the outputs go: empty (beside each input) or ending with "/".
  // It replaces the stored directory of the operation for this run.
  std::string outputDirectory;
  // A listed file that holds a copy of standard input: shown to the user as
  // kStandardInputName.
  std::string standardInputCopy;
  // Listed files that stand for something else (a message fetched from a
  // mail server), by path: the name the user sees for each.
  std::map<std::string, std::string> shownNames;

  void SetOutputDirectory(const std::string& dir);
};

// The text form: switches, then a quoted file pattern and an
// optional quoted output directory, as the desktop program and the
// settings take one command-line string. No operation or no file pattern:
// operation None.
CommandRequest ParseCommandText(const std::string& text);

// The desktop program's arguments as a shell delivers them: switches and
// long options, then names; with several names the last is the output
// directory when it is an existing directory or ends with "/". A single
// argument that holds a double quote is the text form itself.
CommandRequest RequestFromArguments(const std::vector<std::string>& args);

// The request's settings for its run: what its switches give, and its
// output directory as the operation's directory.
void ApplyRequest(const CommandRequest& request, Settings& settings);

// The request's inputs appended to `files`: the file pattern's matches,
// then its further files (taken over from the request).
void TakeRequestedFiles(CommandRequest& request, const std::string& currentDirectory,
                        FileList& files);

// A command line of names only, each an existing file, as a file manager
// passes them ("korv32 %F"): the files to put in the list, in order, with
// relative names made full. Empty when any argument is a switch or names
// nothing that exists, so that such a command line is parsed as before.
std::vector<std::string> FilesToOpen(const std::vector<std::string>& args,
                                     const std::string& currentDirectory);

}  // namespace korv
