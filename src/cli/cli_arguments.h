// SPDX-License-Identifier: MIT
// The program's arguments as a user gives them: the slash switches, their
// GNU long aliases, file names and "-". Turns the long options into slash
// switches, so that one parser settles what a run does.
#pragma once

#include <string>
#include <vector>

#include "encode/envelope.h"

namespace korv {

struct CliArguments {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  std::string error;                  // UsageError: what is wrong, one line
  std::vector<std::string> switches;  // slash switches, as given or made from long options
  std::vector<std::string> names;     // file arguments in order ("-" included)
  std::string outputDir;              // --output-dir, else empty
  bool outputDirGiven = false;
  bool decode = false;  // a decode operation was asked for (a slash switch or --decode)
  bool encode = false;
  bool list = false;          // --list: say what a decode would write, write nothing
  bool quiet = false;         // --quiet: no status lines or progress
  bool verbose = false;       // --verbose: a status line for each step
  bool recursive = false;     // -r, --recursive: every file under a directory named as an input
  bool tnefBody = false;      // --tnef-body: a winmail.dat's body is saved too
  bool noContainers = false;  // --no-containers: drop a container unpacked whole
  MailHeaders mail;           // --to, --cc, --subject, --from: a message sendmail -t sends
};

// `args` are the arguments after the program name.
CliArguments ParseCliArguments(const std::vector<std::string>& args);

// True when `arg` looks like a slash switch that isn't one: "/" and letters
// with no further "/", naming nothing in the file system ("/ex", "/D3").
bool IsUnknownSwitch(const std::string& arg);

}  // namespace korv
