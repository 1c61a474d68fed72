// SPDX-License-Identifier: MIT
// Our encoded messages read by the usual Debian tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "encode_fixture.h"

namespace korv {
namespace {

using test::EncodeRig;
using test::ReadFile;
using test::ScratchDir;

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command quietly; the exit status tells.
int RunQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Sample {
  std::string name;
  std::string bytes;
};

std::vector<Sample> Samples() {
  return {{"one.bin", test::RandomBytes(1, 1)},
          {"line.bin", test::RandomBytes(57, 2)},
          {"odd.bin", test::RandomBytes(58, 3)},
          {"big.bin", test::RandomBytes(300000, 4)}};
}

// Encodes the samples into one message in `format` and returns its path.
std::string EncodeSamples(const ScratchDir& in, CodeFormat format,
                          const std::vector<Sample>& samples) {
  EncodeRig rig;
  for (const auto& s : samples) {
    test::WriteFile(in / s.name, s.bytes);
    rig.files.push_back(in / s.name);
  }
  rig.options.Format = format;
  rig.options.Mode = EncodeMode::OneFile;
  rig.Run();
  EXPECT_FALSE(rig.failed);
  return rig.outputs.empty() ? std::string() : rig.outputs[0];
}

void ExpectDecodedAs(const ScratchDir& out, const std::vector<Sample>& samples) {
  for (const auto& s : samples) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(std::filesystem::exists(out / s.name));
    EXPECT_TRUE(ReadFile(out / s.name) == s.bytes) << "decoded bytes differ";
  }
}

struct PeerCase {
  const char* label;
  CodeFormat format;
  const char* tool;
  // Decodes the message at %in into the directory %out (both replaced below).
  const char* command;
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.label; }

class Interop : public ::testing::TestWithParam<PeerCase> {};

std::string Expand(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"%in", in}, {"%out", out}}) {
    for (std::size_t p; (p = command.find(key)) != std::string::npos;)
      command.replace(p, key.size(), value);
  }
  return command;
}

TEST_P(Interop, PeerDecodesOurMessage) {
  const PeerCase& c = GetParam();
  if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " not installed";
  ScratchDir in, out;
  const auto samples = Samples();
  const std::string message = EncodeSamples(in, c.format, samples);
  ASSERT_FALSE(message.empty());
  ASSERT_EQ(RunQuietly(Expand(c.command, message, out.Path())), 0)
      << Expand(c.command, message, out.Path());
  ExpectDecodedAs(out, samples);
}

constexpr const char* kPythonEmail =
    "python3 -c 'import email,sys,os\n"
    "m=email.message_from_binary_file(open(sys.argv[1],\"rb\"))\n"
    "for p in m.walk():\n"
    "  n=p.get_filename()\n"
    "  if n: open(os.path.join(sys.argv[2],n),\"wb\").write(p.get_payload(decode=True))\n"
    "' %in %out";

// sharutils uudecode takes one begin/end section per run, so every section of
// the message is cut out and decoded in turn.
constexpr const char* kUudecodeEach =
    "cd %out && awk '/^begin /{n++} n{print > (\"part\" n)}' %in && "
    "for f in part*; do uudecode \"$f\" || exit 1; done && rm part*";

// macutils hexbin writes the data fork as "<name>.data"; one section per run.
constexpr const char* kHexbinEach =
    "cd %out && awk '/^\\(This file must be converted/{n++} n{print > (\"part\" n)}' %in && "
    "for f in part*; do hexbin -d \"$f\" || exit 1; done && rm part* && "
    "for f in *.data; do mv \"$f\" \"${f%.data}\"; done";

// Names beyond ASCII go into the header encoded, so that readers that take
// header bytes as Latin-1 or refuse them (Jakarta Mail, Perl's Email::MIME)
// get them right too; Python's email package reads them back whole.
TEST(InteropNames, PythonEmailReadsNamesBeyondAscii) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  ScratchDir in, out;
  const std::vector<Sample> samples = {
      {"Grüße.pdf", test::RandomBytes(100, 5)},
      {"日本語 " + std::string(60, 'x') + ".txt", test::RandomBytes(10, 6)},
      {"100% \"sûr\".bin", test::RandomBytes(0, 7)}};
  const std::string message = EncodeSamples(in, CodeFormat::MIME, samples);
  ASSERT_FALSE(message.empty());
  const std::string text = ReadFile(message);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << "the message is not all ASCII";
  ASSERT_EQ(RunQuietly(Expand(kPythonEmail, message, out.Path())), 0);
  ExpectDecodedAs(out, samples);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, Interop,
    ::testing::Values(
        PeerCase{"MimeMunpack", CodeFormat::MIME, "munpack", "munpack -q -C %out %in"},
        PeerCase{"MimeUudeview", CodeFormat::MIME, "uudeview", "uudeview -i -q -p %out %in"},
        PeerCase{"MimePythonEmail", CodeFormat::MIME, "python3", kPythonEmail},
        PeerCase{"UuSharutils", CodeFormat::UU, "uudecode", kUudecodeEach},
        PeerCase{"UuUudeview", CodeFormat::UU, "uudeview", "uudeview -i -q -p %out %in"},
        PeerCase{"XxUudeview", CodeFormat::XX, "uudeview", "uudeview -i -q -p %out %in"},
        PeerCase{"BinHexHexbin", CodeFormat::BinHex, "hexbin", kHexbinEach}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv
