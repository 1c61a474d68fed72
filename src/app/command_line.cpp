// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <algorithm>
#include <utility>

#include "app/command_arguments.h"
#include "platform/dir_list.h"
#include "platform/files.h"

namespace korv {

// Builds a CommandRequest from either form of command line and carries it out on the settings and
// the file list. ParseCommandText cuts up the quoted text form, and RequestFromArguments reads
// separate words through ParseArguments, handing over to the text form when it is given that.
// ApplyRequest then overrides settings for the run, and TakeRequestedFiles expands the inputs,
// moving the further files out of the request. FilesToOpen stands apart and handles lines that
// only name files.
void CommandRequest::SetOutputDirectory(const std::string& dir) {
  outputDirectory = WithTrailingSlash(dir);
}

CommandRequest ParseCommandText(const std::string& text) {
  CommandRequest request;
  std::string switches = text;
  std::string spec;
  std::string outDir;
  // Cuts at up to four quotes. For `/FD2 "*.uue" "out"` the switches are the text before the first
  // quote, `spec` becomes *.uue and `outDir` becomes out. A missing closing quote lets its part
  // run to the end of the text.
  auto q1 = switches.find('"');
  if (q1 != std::string::npos) {
    spec = switches.substr(q1 + 1);
    switches.resize(q1);
    auto q2 = spec.find('"');
    if (q2 != std::string::npos) {
      std::string rest = spec.substr(q2 + 1);
      spec.resize(q2);
      auto q3 = rest.find('"');
      if (q3 != std::string::npos) {
        outDir = rest.substr(q3 + 1);
        auto q4 = outDir.find('"');
        if (q4 != std::string::npos) outDir.resize(q4);
      }
    }
  }
  // Without a quoted pattern, or with an empty one, the switches aren't even read and the
  // operation stays None.
  if (spec.empty()) return request;
  request.operation = ReadSwitches(switches, request.switches);
  request.fileSpec = std::move(spec);
  request.SetOutputDirectory(outDir);
  return request;
}

CommandRequest RequestFromArguments(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0].find('"') != std::string::npos) return ParseCommandText(args[0]);
  CommandRequest request;
  CommandArguments parsed = ParseArguments(args, true);
  // Help, version and usage errors all end as an empty request with operation None; the error text
  // isn't passed on.
  if (parsed.kind != CommandArguments::Kind::Run || parsed.names.empty()) return request;
  std::vector<std::string>& names = parsed.names;
  std::string outDir = parsed.outputDir;
  // At least two names are needed, so taking the last as the directory always leaves an input.
  // With --output-dir given, every name is an input.
  if (!parsed.outputDirGiven && names.size() >= 2 &&
      (names.back().ends_with('/') || IsDirectory(names.back()))) {
    outDir = names.back();
    names.pop_back();
  }
  request.operation = parsed.operation;
  request.switches = parsed.switches;
  // The first name becomes the pattern and is matched when the request runs; the others are taken
  // as literal paths.
  request.fileSpec = std::move(names.front());
  request.files.assign(std::make_move_iterator(names.begin() + 1),
                       std::make_move_iterator(names.end()));
  request.SetOutputDirectory(outDir);
  return request;
}

void ApplyRequest(const CommandRequest& request, Settings& s) {
  // A switch that wasn't given leaves its setting alone, but the operation's directory is replaced
  // even by an empty one, so a stored directory doesn't carry into this run.
  const SwitchSettings& sw = request.switches;
  if (request.operation == CommandLineOperation::Decode) {
    if (sw.fastDecode) s.FastDec = *sw.fastDecode;
    if (sw.decodeMode) s.DecMode = *sw.decodeMode;
    s.DecPath = request.outputDirectory;
  } else if (request.operation == CommandLineOperation::Encode) {
    if (sw.encodeMode) s.EncMode = *sw.encodeMode;
    s.EncPath = request.outputDirectory;
  }
  if (sw.codeForm) s.CodeForm = *sw.codeForm;
  if (sw.closeDialog) s.CloseDialog = *sw.closeDialog;
  if (sw.showOutput) s.ShowOutput = *sw.showOutput;
  if (sw.syncOutputs) s.SyncOutputs = *sw.syncOutputs;
  if (sw.priority) s.Priority = *sw.priority;
  if (sw.tnefBody) s.TnefBody = *sw.tnefBody;
  if (sw.keepContainers) s.KeepContainers = *sw.keepContainers;
}

void TakeRequestedFiles(CommandRequest& request, const std::string& currentDirectory,
                        FileList& files) {
  if (!request.fileSpec.empty()) {
    std::string spec = request.fileSpec;
    // Plain joining, so `currentDirectory` must end with "/"; the same holds in FilesToOpen.
    if (spec.find('/') == std::string::npos) spec = currentDirectory + spec;
    const std::string dir = DirectoryPart(spec);
    // A maildir that matches is read as a mailbox; other directories are left out.
    for (const DirEntry& entry : ListMatching(spec)) {
      if (!entry.isDirectory) {
        files.push_back(dir + entry.name);
      } else {
        (void)ExpandDirectory(dir + entry.name, false, files);
      }
    }
  }
  // Moved, and the emptied list freed: one copy of a long list.
  files.reserve(files.size() + request.files.size());
  // `filesChecked` comes first to spare a directory test on each path the caller has already
  // looked at.
  for (std::string& path : request.files) {
    if (request.filesChecked || !IsDirectory(path)) {
      files.push_back(std::move(path));
    } else {
      (void)ExpandDirectory(path, false, files);  // a maildir's messages
    }
  }
  // `fileSpec` is kept, so a second call would add the pattern's matches again but not these
  // files.
  FileList().swap(request.files);
}

std::vector<std::string> FilesToOpen(const std::vector<std::string>& args,
                                     const std::string& currentDirectory) {
  std::vector<std::string> files;
  bool onlyNames = false;
  for (const std::string& arg : args) {
    if (!onlyNames && arg == "--") {
      onlyNames = true;
      continue;
    }
    // One unfit argument drops the whole list, including files already collected. After "--" a
    // word that looks like a switch may still name a file.
    if ((!onlyNames && IsSwitch(arg)) || arg.empty() || !FileExists(arg) || IsDirectory(arg))
      return {};
    files.push_back(arg.front() == '/' ? arg : currentDirectory + arg);
  }
  return files;
}

}  // namespace korv
