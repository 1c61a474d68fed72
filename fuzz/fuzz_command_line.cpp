// SPDX-License-Identifier: MIT
// The command line, as raw text or as shell arguments rebuilt into it: no
// crash; a line that names no operation changes no setting and says so once;
// directories are never listed as input files and the output directory text
// is empty or ends with "/".
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "codecs/format_table.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

class CountingMessages : public MessageHost {
 public:
  Answer ShowMessage(const Message& m) override {
    if (m.text != kCommandLineError || m.caption != kAppTitle) std::abort();
    ++shown;
    return Answer::Ok;
  }
  int shown = 0;
};

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirectoryText(const std::string& dir) { return dir.empty() || dir.back() == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text = AsText(data + 1, size - 1);
  std::string raw = text;
  if (data[0] & 1) {
    // NUL-separated arguments, as a shell hands them over.
    std::vector<std::string> args;
    size_t from = 0;
    for (;;) {
      size_t nul = text.find('\0', from);
      args.push_back(text.substr(from, nul - from));
      if (nul == std::string::npos) break;
      from = nul + 1;
    }
    raw = RebuildCommandLine(args).raw;
  }
  // Relative specifications are looked for in an empty directory of our own.
  const std::string cwd = FuzzRoot();
  Settings settings;
  FileList files;
  CountingMessages messages;
  CommandLineOperation op = ParseCommandLine(raw, settings, files, messages, cwd);
  if (op == CommandLineOperation::None) {
    if (messages.shown != 1 || !(settings == Settings{}) || !files.empty()) std::abort();
    return 0;
  }
  if (messages.shown != 0) std::abort();
  if (!DirectoryText(settings.DecPath) || !DirectoryText(settings.EncPath)) std::abort();
  if (settings.CodeForm < 0 || static_cast<std::size_t>(settings.CodeForm) >= FormatTable().size())
    std::abort();
  if (settings.Priority < 0 || settings.Priority > 6) std::abort();
  if (settings.DecMode > 2) std::abort();
  for (const std::string& f : files) {
    if (IsDir(f)) std::abort();
  }
  return 0;
}
