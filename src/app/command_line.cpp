// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codecs/format_table.h"
#include "platform/dir_list.h"
#include "platform/files.h"

namespace korv {

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The character after the first `sw` in `text`: 0 when the switch ends the
// text, -1 when it isn't there.
int After(const std::string& text, const char* sw) {
  auto p = text.find(sw);
  if (p == std::string::npos) return -1;
  p += std::char_traits<char>::length(sw);
  return p < text.size() ? static_cast<unsigned char>(text[p]) : 0;
}

bool Has(const std::string& text, const char* sw) { return text.find(sw) != std::string::npos; }

// Index of `c` in `letters`, or -1.
int LetterValue(int c, const char* letters) {
  if (c <= 0) return -1;
  for (int i = 0; letters[i]; ++i)
    if (letters[i] == c) return i;
  return -1;
}

void ShowError(MessageHost& messages) {
  messages.ShowMessage({kCommandLineError, kAppTitle, Buttons::Ok, Icon::Error});
}

}  // namespace

CommandLineOperation ParseCommandLine(const std::string& text, Settings& settings, FileList& files,
                                      MessageHost& messages, const std::string& currentDirectory) {
  std::string switches = text;
  std::string spec;
  std::string outDir;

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
        outDir = WithTrailingSlash(outDir);
      }
    }
  }
  if (spec.empty()) {
    ShowError(messages);
    return CommandLineOperation::None;
  }

  switches = Upper(switches);
  // The operation is settled before any other switch is looked at, so that a
  // wrong command line changes no setting.
  CommandLineOperation op = CommandLineOperation::None;
  const char* decodeSwitch = nullptr;
  for (const char* sw : {"/D", "/FD", "/ND"}) {
    if (Has(switches, sw)) {
      decodeSwitch = sw;
      break;
    }
  }
  if (decodeSwitch) {
    op = CommandLineOperation::Decode;
  } else if (Has(switches, "/E")) {
    op = CommandLineOperation::Encode;
  } else {
    ShowError(messages);
    return CommandLineOperation::None;
  }

  if (op == CommandLineOperation::Decode) {
    if (decodeSwitch[1] == 'F') settings.FastDec = 1;
    if (decodeSwitch[1] == 'N') settings.FastDec = 0;
    settings.DecPath = outDir;
    int mode = LetterValue(After(switches, decodeSwitch), "12M");
    if (mode >= 0) settings.DecMode = static_cast<uint8_t>(mode);
  } else {
    settings.EncPath = outDir;
    int c = After(switches, "/E");
    if (c == 'S') settings.EncMode = 1;
    if (c == 'M') settings.EncMode = 0;
  }

  int letter = After(switches, "/CF-");
  if (const FormatRow* row = letter > 0 ? FormatBySwitchLetter(static_cast<char>(letter)) : nullptr)
    settings.CodeForm = static_cast<int32_t>(row->format);
  if (Has(switches, "/CDLG")) {
    settings.CloseDialog = 1;
  } else if (Has(switches, "/NCDLG")) {
    settings.CloseDialog = 0;
  }
  if (Has(switches, "/SRES")) {
    settings.ShowOutput = 1;
  } else if (Has(switches, "/NRES")) {
    settings.ShowOutput = 0;
  }
  if (Has(switches, "/NSYNC")) {
    settings.SyncOutputs = 0;
  } else if (Has(switches, "/SYNC")) {
    settings.SyncOutputs = 1;
  }
  int priority = LetterValue(After(switches, "/PRI-"), "ILBNAHT");
  if (priority >= 0) settings.Priority = priority;

  if (spec.find('/') == std::string::npos) spec = currentDirectory + spec;
  std::string dir = DirectoryPart(spec);
  // A maildir that matches is read as a mailbox; other directories are left out.
  for (const DirEntry& entry : ListMatching(spec)) {
    if (!entry.isDirectory) {
      files.push_back(dir + entry.name);
    } else {
      (void)ExpandDirectory(dir + entry.name, false, files);
    }
  }
  return op;
}

bool IsSwitch(const std::string& arg) {
  static constexpr std::array<const char*, 14> kPlain = {
      "/E",    "/ES",   "/EM",    "/CF-",  "/CDLG", "/NCDLG", "/SRES",
      "/NRES", "/SYNC", "/NSYNC", "/PRI-", "/D",    "/FD",    "/ND"};
  std::string a = Upper(arg);
  if (std::find_if(kPlain.begin(), kPlain.end(), [&](const char* s) { return a == s; }) !=
      kPlain.end())
    return true;
  auto withLetter = [&](const char* prefix, const char* letters) {
    std::string p = prefix;
    return a.size() == p.size() + 1 && a.compare(0, p.size(), p) == 0 &&
           LetterValue(static_cast<unsigned char>(a.back()), letters) >= 0;
  };
  return withLetter("/D", "12M") || withLetter("/FD", "12M") || withLetter("/ND", "12M") ||
         (a.size() == 5 && a.compare(0, 4, "/CF-") == 0 && FormatBySwitchLetter(a.back())) ||
         withLetter("/PRI-", "ILBNAHT");
}

CommandLineText RebuildCommandLine(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0].find('"') != std::string::npos) {
    CommandLineText out;
    out.raw = args[0];
    return out;
  }
  std::vector<std::string> switches;
  std::vector<std::string> names;
  bool onlyNames = false;
  for (const std::string& arg : args) {
    if (!onlyNames && arg == "--") {
      onlyNames = true;
    } else if (!onlyNames && IsSwitch(arg)) {
      switches.push_back(arg);
    } else {
      names.push_back(arg);
    }
  }
  std::string outDir;
  if (names.size() >= 2 && (names.back().ends_with('/') || IsDirectory(names.back()))) {
    outDir = names.back();
    names.pop_back();
  }
  return BuildCommandLine(switches, std::move(names), outDir);
}

CommandLineText BuildCommandLine(const std::vector<std::string>& switches,
                                 std::vector<std::string> names, const std::string& outDir) {
  CommandLineText out;
  for (const std::string& sw : switches) out.raw += sw + " ";
  // A name holding a double quote can't be quoted. Then the specification is
  // a directory with an empty last part, which matches nothing, and all names
  // follow it in their order.
  const bool quoteInName = std::any_of(names.begin(), names.end(), [](const std::string& n) {
    return n.find('"') != std::string::npos;
  });
  auto first = quoteInName ? names.end() : names.begin();
  if (!names.empty()) {
    // Appended piece by piece: the one-expression form trips a false
    // -Wrestrict warning in GCC 12's optimised builds.
    out.raw += '"';
    out.raw += first != names.end() ? *first : std::string("./");
    out.raw += '"';
    if (outDir.find('"') == std::string::npos) {
      if (!outDir.empty()) out.raw += " \"" + outDir + "\"";
    } else {
      out.outputDirectory = WithTrailingSlash(outDir);
    }
  }
  if (first != names.end()) names.erase(first);
  out.moreFiles = std::move(names);
  if (!out.raw.empty() && out.raw.back() == ' ') out.raw.pop_back();
  return out;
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
    if ((!onlyNames && IsSwitch(arg)) || arg.empty() || !FileExists(arg) || IsDirectory(arg))
      return {};
    files.push_back(arg.front() == '/' ? arg : currentDirectory + arg);
  }
  return files;
}

}  // namespace korv
