// SPDX-License-Identifier: MIT
// Encoded data as real mail carries it: sections written by macutils binhex,
// Python's email package and uuenview (tests/data/mail_data, made by its
// make_mail_data.py), each decoded by the whole operation with both decoder
// kinds, detecting by header and by contents. Beside the bytes we expect
// stands what hexbin, munpack, Python's email or uudeview make of the same
// file, so the expectation is not only ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codecs/btoa.h"
#include "host/codec_host.h"
#include "operation_fixture.h"
#include "platform/binary_input.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// --- the payloads, as make_mail_data.py builds them ---

std::string HelloText() { return "Hello from macutils binhex.\n"; }

std::string TableBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  s += std::string(300, '\x90') + std::string(40, '\0');
  for (int b = 255; b >= 0; --b) s += static_cast<char>(b);
  return s;
}

std::string SpreadBytes(std::size_t n, unsigned mul, unsigned add) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * mul + add) & 0xFF);
  return s;
}

std::string MinutesText() {
  std::string s;
  for (int i = 1; i <= 30; ++i) s += "Minutes, item " + std::to_string(i) + ".\r\n";
  return s;
}

// No Debian package writes btoa; our own encoder makes that section.
std::string BtoaMail() {
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(Bytes(3000, 5)));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost codecHost(host, state);
  EncodeBtoa(in, out, "data.bin", codecHost);
  return "Subject: btoa\n\nThe archive:\n\n" + out.bytes + "\nBye.\n";
}

// --- the cases ---

struct Expected {
  std::string name;
  std::string bytes;
};

// A peer decoder: `command` decodes %in into the directory %out, writing each
// file under its name followed by `suffix`.
struct Peer {
  const char* tool;
  const char* command;
  const char* suffix = "";
};

constexpr const char* kPythonEmail =
    "python3 -c 'import email,sys,os\n"
    "m=email.message_from_binary_file(open(sys.argv[1],\"rb\"))\n"
    "for p in m.walk():\n"
    "  n=p.get_filename()\n"
    "  if n: open(os.path.join(sys.argv[2],n),\"wb\").write(p.get_payload(decode=True))\n"
    "' %in %out";
const Peer kHexbin{"hexbin", "cd %out && hexbin -d %in", ".data"};  // the data fork
const Peer kMunpack{"munpack", "munpack -q -C %out %in"};
const Peer kPython{"python3", kPythonEmail};
const Peer kUudeview{"uudeview", "uudeview -i -q -p %out %in"};

struct RealMailCase {
  const char* label;
  const char* fixture;  // in tests/data/mail_data; null: made by `make`
  std::string (*make)();
  std::vector<Expected> files;  // everything the operation is to write
  std::vector<Peer> peers;
};

void PrintTo(const RealMailCase& c, std::ostream* os) { *os << c.label; }

std::vector<RealMailCase> Cases() {
  return {
      // A blank line between the opening line and the data; two files.
      {"BinHexBlankLine",
       "binhex_blank_line.hqx",
       nullptr,
       {{"hello.txt", HelloText()}, {"table.bin", TableBytes()}},
       {kHexbin}},
      // An empty data fork, a resource fork after it.
      {"BinHexResourceForkOnly",
       "binhex_resource_only.hqx",
       nullptr,
       {{"icon.rsrc", ""}},
       {kHexbin}},
      // Trailing blanks and tabs, CR CR LF, a blank inside a line.
      {"Base64WhiteSpace",
       "base64_white_space.eml",
       nullptr,
       {{"blanks.bin", SpreadBytes(400, 37, 11)}},
       {kMunpack, kPython}},
      // A part whose data tells nothing, closed by a boundary; an empty part.
      {"ShortBase64Parts",
       "short_base64_parts.eml",
       nullptr,
       {{"tiny.bin", "ABC"}, {"empty.bin", ""}, {"ordinary.bin", SpreadBytes(1000, 101, 7)}},
       {kMunpack, kPython}},
      // btoa characters overlap every other alphabet.
      {"BtoaSection", nullptr, BtoaMail, {{"data.bin", Bytes(3000, 5)}}, {}},
      // "begin 2 weeks from now" in the prose before a UU section.
      {"BeginInProse",
       "begin_in_prose.txt",
       nullptr,
       {{"minutes.txt", MinutesText()}},
       {kUudeview}},
  };
}

std::string FixturePath(const RealMailCase& c, const ScratchDir& dir) {
  if (c.fixture) return std::string(KORV_TEST_DATA) + "/mail_data/" + c.fixture;
  return dir.Write("mail.txt", c.make());
}

// The files of `dir` by name.
std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = ReadFile(e.path().string());
  return out;
}

class RealMailData : public ::testing::TestWithParam<RealMailCase> {};

// Every way of decoding gives the expected files, no more, and no message:
// /D and /D2, standard and fast decoders alike.
TEST_P(RealMailData, DecodesToTheExpectedFilesInEveryMode) {
  const RealMailCase& c = GetParam();
  for (DetectMode detect : {DetectMode::ByHeader, DetectMode::ByContents}) {
    for (bool fast : {false, true}) {
      SCOPED_TRACE(std::string(detect == DetectMode::ByHeader ? "by header" : "by contents") +
                   (fast ? ", fast decoders" : ", standard decoders"));
      OperationRig rig;
      ScratchDir out;
      rig.files.push_back(FixturePath(c, rig.dir));
      rig.options.DefaultDirectory = out.Path();
      rig.options.Detect = detect;
      rig.options.FastDecoding = fast;
      EXPECT_FALSE(rig.Run());
      EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{});
      const auto got = FilesIn(out.Path());
      std::vector<std::string> names, wanted;
      for (const auto& [name, bytes] : got) names.push_back(name);
      for (const Expected& e : c.files) {
        wanted.push_back(e.name);
        EXPECT_TRUE(HasBytes(out / e.name, e.bytes));
      }
      std::sort(wanted.begin(), wanted.end());
      EXPECT_EQ(names, wanted);
    }
  }
}

// The peers read the fixtures as we expect them to be read.
TEST_P(RealMailData, PeerDecodersGiveTheSameBytes) {
  const RealMailCase& c = GetParam();
  if (c.peers.empty()) GTEST_SKIP() << "no peer decoder for this format";
  for (const Peer& peer : c.peers) {
    SCOPED_TRACE(peer.tool);
    if (!HaveTool(peer.tool)) {
      std::cout << "  " << peer.tool << " is not installed\n";
      continue;
    }
    ScratchDir in, out;
    std::string command = peer.command;
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"%in", FixturePath(c, in)}, {"%out", out.Path()}}) {
      for (std::size_t p; (p = command.find(key)) != std::string::npos;)
        command.replace(p, key.size(), value);
    }
    ASSERT_TRUE(RunIn(out.Path(), command)) << command;
    for (const Expected& e : c.files) EXPECT_TRUE(HasBytes(out / (e.name + peer.suffix), e.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealMailData, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
