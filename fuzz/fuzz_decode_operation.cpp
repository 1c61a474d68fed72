// SPDX-License-Identifier: MIT
// A whole decode operation over one to four listed files made from the input,
// in a fresh directory, with options taken from the first byte: no crash, no
// hang, every output inside the directory of the inputs (nothing beside or
// above it), no input file changed, and no link made. The same files are then
// decoded again as the terminal does with nobody to answer; a run that
// reports no failure must have decoded every section it found.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal_ui.h"
#include "decode/decode_operation.h"
#include "fuzz_host.h"
#include "platform/random.h"

using namespace korv;
namespace fs = std::filesystem;

namespace {

// Lines of this text split the input into listed files.
constexpr std::string_view kFileBreak = "\n--8<--\n";

// Accepts the proposed name with "OK + Overwrite" a few times, as a user who
// insists might, then cancels; a dialog never returns an empty name.
class InsistingUi : public QuietUi {
 public:
  explicit InsistingUi(int overwrites) : overwrites_(overwrites) {}
  FilenameAnswer AskFilename(const FilenameRequest& r) override {
    if (overwrites_ <= 0 || r.name.empty()) return {};
    --overwrites_;
    return {FilenameResult::OkOverwrite, r.directory, r.name};
  }

 private:
  int overwrites_;
};

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Within(const std::string& path, const std::string& dir) {
  return path.compare(0, dir.size(), dir) == 0 &&
         path.find("/../", dir.size() - 1) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string text = AsText(data + 1, size - 1);

  // Inputs and outputs live two levels below the root, so that a name that
  // climbs out of its directory shows up in a level it may not touch.
  const std::string root = FuzzRoot() + "case/";
  const std::string dir = root + "sub/";

  DecodeOptions options;
  options.tables = &FuzzTables();
  options.FastDecoding = flags & 1;
  options.Detect = flags & 2 ? DetectMode::ByContents : DetectMode::ByHeader;
  options.Join = static_cast<JoinMode>((flags >> 2) % 3);
  options.ConfirmJoin = flags & 0x10;
  const size_t bufferSize = flags & 0x20 ? size_t{7} : size_t{4096};

  // Temporary outputs of this process; a decoded name may look alike.
  const std::string tempPrefix = ".korv32-" + std::to_string(::getpid()) + "-";
  for (const bool unattended : {false, true}) {
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(dir);
    FileList files;
    std::vector<std::string> contents;
    for (size_t from = 0; files.size() < 4;) {
      size_t cut = text.find(kFileBreak, from);
      contents.push_back(text.substr(from, cut == std::string::npos ? cut : cut - from + 1));
      files.push_back(dir + "in" + std::to_string(files.size()) + ".txt");
      std::ofstream(files.back(), std::ios::binary) << contents.back();
      if (cut == std::string::npos) break;
      from = cut + kFileBreak.size();
    }
    options.DefaultDirectory.clear();
    if (flags & 0x40) {
      options.DefaultDirectory = dir + "out/";
      fs::create_directory(options.DefaultDirectory);
    }
    options.Files = &files;
    OutputList outputs;
    options.Outputs = &outputs;

    Random random(1);
    bool claimsSuccess = false;
    if (unattended) {
      static std::FILE* null = std::fopen("/dev/null", "r+");
      TerminalStreams streams;
      streams.in = streams.out = streams.err = null;
      TerminalUi ui(streams);
      DecodeOperation op(options,
                         {ui, ui, nullptr, nullptr, random, DefaultAllocator(), bufferSize});
      op.Run();
      claimsSuccess = !op.Failed() && !ui.TakeSkipped();
      // No section lost: each one found was decoded, is a part already
      // joined or was set aside for the part a search found, unless a
      // failure was reported.
      if (claimsSuccess && op.Counts().Unaccounted() != 0) std::abort();
    } else {
      InsistingUi ui(flags & 0x80 ? 3 : 0);
      DecodeOperation op(options,
                         {ui, ui, nullptr, nullptr, random, DefaultAllocator(), bufferSize});
      op.Run();
    }

    for (const std::string& out : outputs) {
      if (!Within(out, dir)) std::abort();
      // Nothing listed as written is missing from its place.
      if (claimsSuccess && !fs::is_regular_file(out)) std::abort();
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (Read(files[i]) != contents[i]) std::abort();
    }
    for (const fs::path& top : {fs::path(FuzzRoot()), fs::path(root)}) {
      for (const auto& e : fs::directory_iterator(top, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "case" && name != "sub") std::abort();
      }
    }
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      if (e.is_symlink()) std::abort();
      const std::string path = e.path().string();
      const bool listed = std::find(outputs.begin(), outputs.end(), path) != outputs.end();
      const bool input = std::find(files.begin(), files.end(), path) != files.end();
      // No temporary output is left behind (a decoded name may look alike,
      // but then it is listed).
      const std::string name = e.path().filename().string();
      if (name.starts_with(tempPrefix) && name.ends_with(".tmp") && !listed) std::abort();
      // A run that claims success made no file it does not list.
      if (claimsSuccess && e.is_regular_file() && !listed && !input) std::abort();
    }
    fs::remove_all(root, ec);
  }
  return 0;
}
