// SPDX-License-Identifier: MIT
// Every text fixture of the project and every fuzzing seed decodes to the same
// files, with the same messages, whatever size the text reader's reads have:
// lines, CR LF pairs, groups and headers may be cut anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "robust_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadSizes[] = {1, 2, 3, 5, 16, 255, 256, 257, 4096};
// Reads of one byte are slow under the sanitizers; bigger fixtures are
// covered by the other sizes.
constexpr std::uintmax_t kTinyReadLimit = 256 * 1024;

struct Decoded {
  std::map<std::string, std::string> files;  // output name -> bytes
  std::vector<std::string> messages;
  std::vector<std::string> prompts;
  bool operator==(const Decoded&) const = default;
};

Decoded DecodeAt(const std::string& input, bool fast, std::size_t readSize) {
  OperationRig rig;
  rig.files.push_back(input);
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.options.FastDecoding = fast;
  rig.Run(readSize);
  Decoded d;
  for (const auto& e : fs::directory_iterator(rig.dir.Path())) {
    d.files[e.path().filename().string()] = TryReadFile(e.path().string()).value_or("<unreadable>");
  }
  // Messages may name the output directory, which differs from run to run.
  auto local = [&](const std::string& text) { return Replaced(text, rig.dir.Path(), "<out>/"); };
  for (const Message& m : rig.host.messages) d.messages.push_back(local(m.text));
  for (const std::string& p : rig.Prompts()) d.prompts.push_back(local(p));
  return d;
}

std::vector<std::string> Fixtures() {
  const fs::path data = KORV_TEST_DATA;
  const fs::path fuzz = data / ".." / ".." / "fuzz";
  std::vector<std::string> out;
  for (const fs::path& root : {data, fuzz / "corpus", fuzz / "regressions"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::end(it);
         it.increment(ec)) {
      if (it->is_regular_file()) out.push_back(fs::weakly_canonical(it->path()).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// One test over all of them, so that a fixture added later is read without
// the test program being built again.
TEST(ReadSize, SameFilesAndMessagesAtEveryReadSize) {
  const std::vector<std::string> inputs = Fixtures();
  ASSERT_FALSE(inputs.empty());
  HangGuard guard("ReadSize");
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::uintmax_t size = fs::file_size(input);
    for (bool fast : {false, true}) {
      SCOPED_TRACE(fast ? "fast decoders" : "standard decoders");
      const Decoded reference = DecodeAt(input, fast, TextInput::kDefaultBufferSize);
      for (std::size_t readSize : kReadSizes) {
        if (readSize < 5 && size > kTinyReadLimit) continue;
        SCOPED_TRACE("read size " + std::to_string(readSize));
        const Decoded got = DecodeAt(input, fast, readSize);
        EXPECT_EQ(got.messages, reference.messages);
        EXPECT_EQ(got.prompts, reference.prompts);
        ASSERT_EQ(got.files.size(), reference.files.size());
        for (const auto& [name, bytes] : reference.files) {
          auto it = got.files.find(name);
          ASSERT_NE(it, got.files.end()) << name;
          EXPECT_TRUE(it->second == bytes)
              << name << ": " << it->second.size() << " bytes, expected " << bytes.size();
        }
      }
    }
  }
}

}  // namespace
}  // namespace korv::test
