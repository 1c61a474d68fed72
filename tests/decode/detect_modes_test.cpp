// SPDX-License-Identifier: MIT
// The two other detect modes through a whole decode: the bytes written show
// which decoder ran and from which line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "decode/line_select.h"
#include "operation_fixture.h"

namespace korv::test {
namespace {

// XX decoding written out plainly, as the independent expectation.
std::string XxDecodeLine(const std::string& line) {
  std::string alphabet = kXxAlphabet;
  auto value = [&](char c) { return static_cast<uint32_t>(alphabet.find(c)); };
  std::size_t count = value(line[0]);
  std::string out;
  for (std::size_t i = 1; i + 4 <= line.size(); i += 4) {
    uint32_t v = value(line[i]) << 18 | value(line[i + 1]) << 12 | value(line[i + 2]) << 6 |
                 value(line[i + 3]);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
  }
  out.resize(count);
  return out;
}

struct ContentsCase {
  const char* label;
  std::string text;      // header and data, as listed
  std::string expected;  // the bytes of out.bin
};

TEST(DetectByContents, ChoosesTheDecoderFromTheDataCharacters) {
  // "-" rules out Base64, "s" to "z" rule out UU and BinHex: only XX is left,
  // whatever the header said. ("h" is XX's length character for 45 bytes.)
  std::string xxLine = "h";
  while (xxLine.size() < 61) xxLine += "-stuvwxyz0123ABC"[xxLine.size() % 16];
  ASSERT_EQ(xxLine.size(), 61u);
  const std::string mimeHeader =
      "Content-Type: application/octet-stream; name=\"out.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n";
  const std::vector<ContentsCase> cases = {
      {"xx data under a MIME header", mimeHeader + xxLine + "\r\n\r\n", XxDecodeLine(xxLine)},
      // Only digits, "+" and capitals other than O and W: nothing tells, the
      // header's format stays.
      {"untelling Base64 data", mimeHeader + "QUJD\r\n\r\n", "ABC"},
      // "#" and "%" fit UU and BinHex alike: no single verdict, UU stays.
      {"ambiguous UU data", "begin 644 out.bin\r\n#0V%T\r\n`\r\nend\r\n", "Cat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    OperationRig rig;
    rig.options.Detect = DetectMode::ByContents;
    rig.AddInput("in.txt", c.text);
    EXPECT_FALSE(rig.Run());
    EXPECT_TRUE(HasBytes(rig.dir / "out.bin", c.expected));
  }
}

// A line selection user driven by a script; a dialog that continues all
// accepts at once, as the real ones do.
class ScriptedLineSelect : public LineSelectPrompter {
 public:
  explicit ScriptedLineSelect(std::function<bool(LineSelectModel&)> script)
      : script_(std::move(script)) {}
  bool Run(LineSelectModel& model) override {
    ++shown;
    if (!model.Start()) return false;
    if (model.AutoAccept()) return model.Accept();
    return script_(model);
  }
  int shown = 0;

 private:
  std::function<bool(LineSelectModel&)> script_;
};

TEST(ManualDetect, PageChooseLine57AndDecode) {
  const std::string data = Bytes(1000);
  std::string text;
  for (int i = 1; i <= 56; ++i) text += "chatter line " + std::to_string(i) + "\r\n";
  text += Join(Base64Lines(data)) + "\r\nmore chatter\r\n";
  OperationRig rig;
  rig.options.Detect = DetectMode::Manual;
  rig.options.Format = CodeFormat::UU;
  ScriptedLineSelect select([](LineSelectModel& m) {
    m.NextPage();
    m.Select(6);  // the 7th line of the second page
    EXPECT_EQ(m.LineNumberText(), "57");
    m.SetFormatChoice(static_cast<int>(CodeFormat::MIME));
    m.SetName("picked.bin");
    return m.Accept();
  });
  rig.lineSelect = &select;
  rig.AddInput("news.txt", text);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(select.shown, 1);
  EXPECT_TRUE(HasBytes(rig.dir / "picked.bin", data));
  EXPECT_EQ(rig.outputs, std::vector<std::string>{rig.dir / "picked.bin"});
}

// The line picked is read by the format picked, whatever way of sending the
// scan took the first part for (as it is, quoted-printable).
TEST(ManualDetect, ThePickedFormatReadsThePickedLine) {
  const std::string data = Bytes(300);
  for (const char* encoding : {"7bit", "quoted-printable"}) {
    SCOPED_TRACE(encoding);
    OperationRig rig;
    rig.options.Detect = DetectMode::Manual;
    ScriptedLineSelect select([](LineSelectModel& m) {
      m.Select(5);  // the first data line
      m.SetFormatChoice(static_cast<int>(CodeFormat::MIME));
      m.SetName("picked.bin");
      return m.Accept();
    });
    rig.lineSelect = &select;
    rig.AddInput("mail.txt",
                 "Content-Type: text/plain; name=\"note.txt\"\r\n"
                 "Content-Transfer-Encoding: " +
                     std::string(encoding) + "\r\n\r\nThe data:\r\n\r\n" + Join(Base64Lines(data)) +
                     "\r\n");
    EXPECT_FALSE(rig.Run());
    EXPECT_TRUE(HasBytes(rig.dir / "picked.bin", data));
  }
}

// "Missing Filename", put right by typing a name: the run still completes.
TEST(ManualDetect, AMissingNameTypedInAfterTheWarningCompletes) {
  const std::string data = Bytes(1000);
  OperationRig rig;
  rig.options.Detect = DetectMode::Manual;
  ScriptedLineSelect select([](LineSelectModel& m) {
    m.Select(0);
    m.SetFormatChoice(static_cast<int>(CodeFormat::MIME));
    m.SetName("");
    if (m.Accept()) return true;  // refused: no name
    m.SetName("typed.bin");
    return m.Accept();
  });
  rig.lineSelect = &select;
  rig.AddInput("news.txt", Join(Base64Lines(data)) + "\r\n");
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0].caption, "Missing Filename");
  EXPECT_TRUE(HasBytes(rig.dir / "typed.bin", data));
  EXPECT_EQ(rig.host.finalStatus, "Decode Operation Completed! 1 file written");
}

TEST(ManualDetect, ContinueAllCarriesTheChoiceAcrossFiles) {
  OperationRig rig;
  rig.options.Detect = DetectMode::Manual;
  ScriptedLineSelect select([](LineSelectModel& m) {
    m.Select(3);  // the first data line, after the part header and its blank line
    return m.ContinueAllPressed();
  });
  rig.lineSelect = &select;
  std::vector<std::string> data;
  for (int i = 0; i < 3; ++i) {
    data.push_back(Bytes(300 + 50 * i, 10 + i));
    std::string name = "f" + std::to_string(i) + ".bin";
    rig.AddInput("in" + std::to_string(i) + ".txt",
                 MimePartHeader(name) + Join(Base64Lines(data[i])) + "\r\n");
  }
  EXPECT_FALSE(rig.Run());
  // One dialog per file; the later two accepted at once with line 4 and
  // the name each file's header proposed.
  EXPECT_EQ(select.shown, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(HasBytes(rig.dir / ("f" + std::to_string(i) + ".bin"), data[i])) << i;
  }
  EXPECT_TRUE(rig.host.messages.empty());
}

}  // namespace
}  // namespace korv::test
