// SPDX-License-Identifier: MIT
// A whole decode operation over one to four listed files made from the input,
// in a fresh directory, with options taken from the first byte: no crash, no
// hang, every output inside the directory of the inputs (nothing beside or
// above it), no input file changed, and no link made.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

  DecodeOptions options;
  options.tables = &FuzzTables();
  options.FastDecoding = flags & 1;
  options.Detect = flags & 2 ? DetectMode::ByContents : DetectMode::ByHeader;
  options.Join = static_cast<JoinMode>((flags >> 2) % 3);
  options.ConfirmJoin = flags & 0x10;
  if (flags & 0x40) {
    options.DefaultDirectory = dir + "out/";
    fs::create_directory(options.DefaultDirectory);
  }
  options.Files = &files;
  OutputList outputs;
  options.Outputs = &outputs;

  InsistingUi ui(flags & 0x80 ? 3 : 0);
  Random random(1);
  DecodeServices services{ui,
                          ui,
                          nullptr,
                          nullptr,
                          random,
                          DefaultAllocator(),
                          flags & 0x20 ? size_t{7} : size_t{4096}};
  DecodeOperation op(options, services);
  op.Run();

  for (const std::string& out : outputs) {
    if (!Within(out, dir)) std::abort();
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (Read(files[i]) != contents[i]) std::abort();
  }
  std::error_code ec;
  for (const fs::path& top : {fs::path(FuzzRoot()), fs::path(root)}) {
    for (const auto& e : fs::directory_iterator(top, ec)) {
      const std::string name = e.path().filename().string();
      if (name != "case" && name != "sub") std::abort();
    }
  }
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (e.is_symlink()) std::abort();
  }
  fs::remove_all(root, ec);
  return 0;
}
