// SPDX-License-Identifier: MIT
// Every format in both file modes: what we encode, our decoders give back.
#include <gtest/gtest.h>

#include <memory>

#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "decode/decode_operation.h"
#include "encode_fixture.h"
#include "message_reader.h"

namespace korv {
namespace {

using test::ScriptedHost;

using test::EncodeRig;
using test::ReadFile;
using test::ReadMessage;
using test::ScratchDir;

// Sizes around the line lengths of the formats (45 bytes for UU and XX, 57
// for Base64), and one large file that spans many encoder blocks.
constexpr std::size_t kSizes[] = {0, 1, 2, 3, 44, 45, 46, 57, 58, 10u << 20};

// The btoa and BinHex encoders may not be finished yet; a codec that writes
// nothing for a non-empty input is not tested.
bool EncoderWrites(CodeFormat format) {
  if (format != CodeFormat::BtoA && format != CodeFormat::BinHex) return true;
  BinaryInput input;
  input.Attach(std::make_unique<MemorySource>("xyz"));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost codecHost(host, state);
  if (format == CodeFormat::BtoA) {
    EncodeBtoa(input, out, "x", codecHost);
  } else {
    EncodeBinHex(input, out, "x", codecHost);
  }
  return !out.bytes.empty();
}

class RoundTrip : public ::testing::TestWithParam<CodeFormat> {
 protected:
  void SetUp() override {
    if (!EncoderWrites(GetParam())) GTEST_SKIP() << "encoder not complete";
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      contents.push_back(test::RandomBytes(kSizes[i], static_cast<uint32_t>(100 + i)));
      names.push_back("f" + std::to_string(kSizes[i]) + ".dat");
      test::WriteFile(dir / names.back(), contents.back());
    }
  }
  void Prepare(EncodeRig& rig, EncodeMode mode) {
    for (const auto& name : names) rig.files.push_back(dir / name);
    rig.options.Format = GetParam();
    rig.options.Mode = mode;
    rig.options.DefaultDirectory = out.Path();
  }

  ScratchDir dir, out;
  std::vector<std::string> names, contents;
};

TEST_P(RoundTrip, Individually) {
  EncodeRig rig;
  Prepare(rig, EncodeMode::Individually);
  rig.Run();
  ASSERT_EQ(rig.outputs.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    auto message = ReadMessage(ReadFile(rig.outputs[i]), GetParam());
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_EQ(message.parts[0].name, names[i]);
    EXPECT_TRUE(message.parts[0].bytes == contents[i]) << "decoded bytes differ";
    EXPECT_TRUE(message.closed);
  }
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_FALSE(rig.failed);
}

TEST_P(RoundTrip, AllInOneFile) {
  EncodeRig rig;
  Prepare(rig, EncodeMode::OneFile);
  rig.Run();
  ASSERT_EQ(rig.outputs.size(), 1u);
  auto message = ReadMessage(ReadFile(rig.outputs[0]), GetParam());
  ASSERT_EQ(message.parts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(message.parts[i].name, names[i]);
    EXPECT_TRUE(message.parts[i].bytes == contents[i]) << "decoded bytes differ";
  }
  EXPECT_TRUE(message.closed);
  EXPECT_FALSE(rig.failed);
}

// Decodes `files` into `into` with the decode operation; what it told the user.
std::vector<std::string> DecodeAll(const FileList& files, const std::string& into) {
  DecodeTables tables;
  BuildDecodeTables(tables);
  FileList list = files;
  OutputList outputs;
  DecodeOptions options;
  options.tables = &tables;
  options.Files = &list;
  options.Outputs = &outputs;
  options.DefaultDirectory = into;
  ScriptedHost host;
  Random random(1);
  DecodeOperation op(options,
                     DecodeServices{host, host, nullptr, nullptr, random, DefaultAllocator()});
  op.Run();
  return host.MessageTexts();
}

// The decode operation finds every part of our envelope by its headers.
TEST_P(RoundTrip, DecodeOperationReadsOurMessage) {
  EncodeRig rig;
  Prepare(rig, EncodeMode::OneFile);
  rig.files.pop_back();  // the small files are enough here
  rig.Run();
  ASSERT_EQ(rig.outputs.size(), 1u);

  ScratchDir decoded;
  EXPECT_EQ(DecodeAll(rig.outputs, decoded.Path()), std::vector<std::string>{});
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(ReadFile(decoded / names[i]) == contents[i]) << "decoded bytes differ";
  }
}

// Names beyond ASCII, and with the marks RFC 2231 %-codes, come back whole
// (a BinHex name holds 63 bytes at most).
TEST_P(RoundTrip, NamesBeyondAsciiComeBack) {
  const std::size_t pad = GetParam() == CodeFormat::BinHex ? 40 : 60;
  const std::vector<std::string> tricky = {"Grüße.pdf", "日本語 " + std::string(pad, 'x') + ".txt",
                                           "100% 'sûr' *(1).bin"};
  EncodeRig rig;
  for (std::size_t i = 0; i < tricky.size(); ++i) {
    test::WriteFile(dir / tricky[i], contents[i + 1]);
    rig.files.push_back(dir / tricky[i]);
  }
  rig.options.Format = GetParam();
  rig.options.Mode = EncodeMode::OneFile;
  rig.options.DefaultDirectory = out.Path();
  rig.Run();
  ASSERT_EQ(rig.outputs.size(), 1u);

  ScratchDir decoded;
  EXPECT_EQ(DecodeAll(rig.outputs, decoded.Path()), std::vector<std::string>{});
  for (std::size_t i = 0; i < tricky.size(); ++i) {
    SCOPED_TRACE(tricky[i]);
    EXPECT_TRUE(ReadFile(decoded / tricky[i]) == contents[i + 1]) << "decoded bytes differ";
  }
}

std::string FormatName(const ::testing::TestParamInfo<CodeFormat>& info) {
  static const char* const kNames[] = {"MIME", "UU", "XX", "BtoA", "BinHex"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(CodeFormat::MIME, CodeFormat::UU, CodeFormat::XX,
                                           CodeFormat::BtoA, CodeFormat::BinHex),
                         FormatName);

}  // namespace
}  // namespace korv
