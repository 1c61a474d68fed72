// SPDX-License-Identifier: MIT
// The program's arguments as a user gives them: the slash switches, their
// GNU long options, file names and "-", parsed once into what the run is
// asked to do. The terminal and the desktop program both read it.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "encode/envelope.h"

namespace korv {

struct CommandArguments {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  std::string error;  // UsageError: what is wrong, one line (not yet escaped)
  CommandLineOperation operation = CommandLineOperation::None;
  SwitchSettings switches;
  std::vector<std::string> names;  // file arguments in order ("-" included)
  std::string outputDir;           // --output-dir, else empty
  bool outputDirGiven = false;
  bool list = false;       // --list: say what a decode would write, write nothing
  bool quiet = false;      // --quiet: no status lines or progress
  bool verbose = false;    // --verbose: a status line for each step
  bool recursive = false;  // -r, --recursive: every file under a directory named as an input
  bool console = false;    // --console: the terminal even where a display is
  bool toStdout = false;   // --stdout: the one section decoded goes to standard output
  MailHeaders mail;        // --to, --cc, --subject, --from: a message sendmail -t sends
  // Reading mailboxes on IMAP servers (inputs named by imap:// and imaps:// URLs).
  struct Mailbox {
    std::string search;           // --imap-search: more search keys
    std::string passwordCommand;  // --password-command
    std::string caFile;           // --ca-file
    bool insecure = false;        // --insecure: a plain connection to any server
    bool all = false;             // --all: every message, not only the new ones
    int timeoutSeconds = 60;      // --timeout
    bool Given() const {
      return !search.empty() || !passwordCommand.empty() || !caFile.empty() || insecure || all ||
             timeoutSeconds != 60;
    }
  } imap;

  // Something only the terminal front end does: standard input or output
  // (--stdout too), a listing, the terminal's own lines, addressed mail,
  // reading a tree, a mailbox on a server.
  bool TerminalOnly() const;
};

// `args` are the arguments after the program name. With `lenient` (the
// desktop program, as it always was) a word that is neither a switch nor a
// long option is a name, never an error.
CommandArguments ParseArguments(const std::vector<std::string>& args, bool lenient = false);

// True when `arg` looks like a slash switch that isn't one: "/" and letters
// with no further "/", naming nothing in the file system ("/ex", "/D3").
bool IsUnknownSwitch(const std::string& arg);

}  // namespace korv
