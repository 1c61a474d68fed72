// SPDX-License-Identifier: MIT
// The command line, as raw text or as shell arguments: no crash; the
// settings a request gives are in range, directories are never listed as
// input files and the output directory text is empty or ends with "/".
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_arguments.h"
#include "app/command_line.h"
#include "codecs/format_table.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirectoryText(const std::string& dir) { return dir.empty() || dir.back() == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text = AsText(data + 1, size - 1);
  CommandRequest request;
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
    (void)ParseArguments(args);
    request = RequestFromArguments(args);
  } else {
    request = ParseCommandText(text);
  }
  if (request.operation == CommandLineOperation::None) return 0;
  if (!DirectoryText(request.outputDirectory)) std::abort();
  // Relative specifications are looked for in an empty directory of our own.
  const std::string cwd = FuzzRoot();
  Settings settings;
  FileList files;
  ApplyRequest(request, settings);
  TakeRequestedFiles(request, cwd, files);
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
