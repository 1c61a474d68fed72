// SPDX-License-Identifier: MIT
// Faults that real mail showed, one small fixture each, through the whole
// decode operation with both decoders. The fixtures and the files their
// senders attached (expected/CASE/) are made by
// tests/data/mail_faults/make_mail_faults.py; each row says what we write
// and, next to it, what Python's email package (reading the file as a mail
// reader does) and uudeview make of the same input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "operation_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KORV_TEST_DATA) + "/mail_faults/";

// A file a peer writes: its name, its size, and whether it holds the bytes
// we write under that name.
struct PeerFile {
  std::string name;
  std::size_t size;
  bool asOurs;
  bool operator==(const PeerFile&) const = default;
};

struct FaultCase {
  const char* label;
  std::vector<std::string> inputs;
  // The folder of expected/ that holds every file we write, under its name
  // (a NAME.partial too).
  const char* expected;
  bool fails;  // the run reports a failure: exit status 1
  std::vector<std::string> messages;
  std::vector<PeerFile> python;    // what Python's email package gives for each named part
  std::vector<PeerFile> uudeview;  // the files uudeview writes, sorted
};

const FaultCase kCases[] = {
    // Quoted-printable text in a message with CR LF line ends: hard line
    // breaks are the text's own, LF.
    {"QuotedPrintableLineEnds",
     {"qp_crlf.eml"},
     "qp_crlf",
     false,
     {},
     {{"fix.patch", 215, true}},
     {{"fix.patch", 215, true}}},
};

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExpectedDir(const FaultCase& c) { return kFixtures + "expected/" + c.expected; }

std::string Inputs(const FaultCase& c) {
  std::string list;
  for (const std::string& in : c.inputs) list += " '" + kFixtures + in + "'";
  return list;
}

// A peer's file as the table states it: its size and whether it is ours.
PeerFile Judge(const FaultCase& c, const std::string& name, const std::string& bytes) {
  const auto ours = TryReadFile(ExpectedDir(c) + "/" + name);
  return {name, bytes.size(), ours && *ours == bytes};
}

class MailFaults : public ::testing::TestWithParam<std::tuple<FaultCase, bool>> {};

TEST_P(MailFaults, WritesWhatTheSenderAttached) {
  const auto& [c, fast] = GetParam();
  OperationRig rig;
  for (const std::string& in : c.inputs) rig.files.push_back(kFixtures + in);
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.options.FastDecoding = fast;
  EXPECT_EQ(rig.Run(), c.fails);
  EXPECT_EQ(rig.host.MessageTexts(), c.messages);
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{});
  const std::vector<std::string> want = Files(ExpectedDir(c));
  EXPECT_EQ(Files(rig.dir.Path()), want);
  std::vector<std::string> listed;
  for (const std::string& name : want) {
    EXPECT_TRUE(HasBytes(rig.dir / name, *TryReadFile(ExpectedDir(c) + "/" + name))) << name;
    if (!name.ends_with(".partial")) listed.push_back(rig.dir / name);
  }
  EXPECT_EQ(rig.outputs, listed);
}

TEST_P(MailFaults, PythonEmailGives) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  std::vector<PeerFile> got;
  const std::string text = Capture("python3 '" + kFixtures + "python_files.py'" + Inputs(c));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::string line = text.substr(start, nl - start);
    const std::size_t tab = line.rfind('\t');
    if (tab != std::string::npos)
      got.push_back(Judge(c, line.substr(0, tab), FromHex(line.substr(tab + 1))));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  EXPECT_EQ(got, c.python);
}

TEST_P(MailFaults, UudeviewGives) {
  const auto& [c, fast] = GetParam();
  if (fast) GTEST_SKIP() << "the peers read each file once";
  if (!HaveTool("uudeview")) GTEST_SKIP() << "uudeview is not installed";
  ScratchDir dir;
  Capture("uudeview -i -q -p '" + dir.Path() + "/'" + Inputs(c) + " 2>/dev/null");
  std::vector<PeerFile> got;
  for (const std::string& name : Files(dir.Path()))
    got.push_back(Judge(c, name, *TryReadFile(dir / name)));
  EXPECT_EQ(got, c.uudeview);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MailFaults,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "Fast" : "Standard");
                         });

}  // namespace
}  // namespace korv::test
