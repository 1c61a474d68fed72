// SPDX-License-Identifier: MIT
// Memory shortage seen from the operations: a codec that gets no buffer says
// so once and leaves its output empty while the run goes on; the line
// decoders that get only a small buffer decode the same bytes as with a big
// one; the fast decoders, which take no smaller buffer, give up with the
// message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/std_codecs_support.h"
#include "codecs/uuxx.h"
#include "codecs/yenc.h"
#include "encode/encode_operation.h"
#include "platform/clock.h"
#include "robust_fixture.h"

namespace korv::test {
namespace {

// A section of `format` carrying `data` under `name`, made by the project's
// own encoders.
std::string Section(CodeFormat format, const std::string& name, const std::string& data) {
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(data));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost h(host, state);
  switch (format) {
    case CodeFormat::MIME:
      return MimeMessage(name, data);
    case CodeFormat::UU:
    case CodeFormat::XX:
      EncodeUuXx(in, out, name, format, h);
      break;
    case CodeFormat::BtoA:
      EncodeBtoa(in, out, name, h);
      break;
    case CodeFormat::BinHex:
      EncodeBinHex(in, out, name, h);
      break;
    case CodeFormat::Yenc:
      EncodeYenc(in, out, name, h);
      break;
  }
  return out.bytes;
}

// Refuses every buffer until the memory message has been shown once, so that
// exactly the first section goes without, whatever retries its decoder makes.
class RefuseUntilTold : public Allocator, public ScriptedHost {
 public:
  Buffer Allocate(std::size_t size) noexcept override {
    return told_ ? Allocator::Allocate(size) : nullptr;
  }
  Answer ShowMessage(const Message& m) override {
    if (m.text == kNoMemory) told_ = true;
    return ScriptedHost::ShowMessage(m);
  }

 private:
  bool told_ = false;
};

struct DecoderCase {
  const char* label;
  CodeFormat format;
  bool fast;
};

class ShortOfMemory : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(ShortOfMemory, FirstSectionEmptyNextOneDecoded) {
  const DecoderCase& c = GetParam();
  const std::string a = Bytes(3000, 1), b = Bytes(3000, 2);
  OperationRig rig;
  RefuseUntilTold ui;
  rig.alloc = &ui;
  rig.ui = &ui;
  rig.options.FastDecoding = c.fast;
  rig.AddInput("in.txt", Section(c.format, "a.bin", a) + Section(c.format, "b.bin", b));
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Unable to allocate enough memory!");
  EXPECT_EQ(ui.messages[0].caption, "Error:");
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  // The empty output is closed and recorded all the same.
  EXPECT_TRUE(HasBytes(rig.dir / "a.bin", ""));
  EXPECT_TRUE(HasBytes(rig.dir / "b.bin", b));
  EXPECT_EQ(rig.outputs, (std::vector<std::string>{rig.dir / "a.bin", rig.dir / "b.bin"}));
  // The section the decoder had no memory for is counted as failed.
  EXPECT_EQ(ui.finalStatus, "Decode Operation Ended! 1 file written, 1 failed");
}

TEST_P(ShortOfMemory, OnlySmallBuffersToBeHad) {
  const DecoderCase& c = GetParam();
  const std::string data = Bytes(100000, 3);
  OperationRig rig;
  RefusingAllocator alloc;
  alloc.refuseAbove = 1100;  // the line decoders go down to 944 bytes, BinHex to 1024
  rig.alloc = &alloc;
  rig.options.FastDecoding = c.fast;
  rig.AddInput("in.txt", Section(c.format, "big.bin", data));
  const bool failed = rig.Run();
  if (c.fast) {
    EXPECT_TRUE(failed);
    EXPECT_EQ(rig.host.MessageTexts(),
              std::vector<std::string>{"Unable to allocate enough memory!"});
    EXPECT_TRUE(HasBytes(rig.dir / "big.bin", ""));
  } else {
    EXPECT_FALSE(failed);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_TRUE(HasBytes(rig.dir / "big.bin", data));
    ASSERT_FALSE(alloc.requests.empty());
    EXPECT_LE(alloc.requests.back(), 1100u);
  }
}

INSTANTIATE_TEST_SUITE_P(Decoders, ShortOfMemory,
                         ::testing::Values(DecoderCase{"Base64", CodeFormat::MIME, false},
                                           DecoderCase{"Base64Fast", CodeFormat::MIME, true},
                                           DecoderCase{"Uu", CodeFormat::UU, false},
                                           DecoderCase{"UuFast", CodeFormat::UU, true},
                                           DecoderCase{"Xx", CodeFormat::XX, false},
                                           DecoderCase{"XxFast", CodeFormat::XX, true},
                                           DecoderCase{"Btoa", CodeFormat::BtoA, false},
                                           DecoderCase{"BinHex", CodeFormat::BinHex, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A fast decoder hands what it can't read quickly to the line decoder (here
// from a data line with a blank at its end on). The line decoder gets no
// buffer and says so: the section is not counted as a whole file, as when
// the fast decoder itself has no memory.
TEST(ShortOfMemory, LineDecoderTakingOverFromTheFastOne) {
  std::string text = Section(CodeFormat::MIME, "h.bin", Bytes(20000, 6));
  const std::size_t body = text.find("\r\n\r\n", text.find("h.bin"));
  ASSERT_NE(body, std::string::npos);
  const std::size_t lineEnd = text.find("\r\n", text.find("\r\n", body + 4) + 2);
  text.insert(lineEnd, " ");
  OperationRig rig;
  RefusingAllocator alloc;
  alloc.grant = 2;  // the fast decoder's chunk and output buffers, nothing after them
  rig.alloc = &alloc;
  rig.options.FastDecoding = true;
  rig.AddInput("in.txt", text);
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(), std::vector<std::string>{"Unable to allocate enough memory!"});
  EXPECT_EQ(rig.host.statuses.back(), "Decode Operation Ended! No file written, 1 failed");
}

std::string FormatName(CodeFormat f) {
  static const char* const kNames[] = {"Mime", "Uu", "Xx", "Btoa", "BinHex", "Yenc"};
  return kNames[static_cast<int>(f)];
}

class EncoderShortOfMemory : public ::testing::TestWithParam<CodeFormat> {};

// The encoder of the first file gets no buffer: its output holds the
// envelope alone, and the second file is encoded whole.
TEST_P(EncoderShortOfMemory, FirstBodyEmptyNextOneWhole) {
  const CodeFormat format = GetParam();
  ScratchDir dir;
  const std::string second = Bytes(5000, 5);
  WriteFile(dir / "a.dat", Bytes(5000, 4));
  WriteFile(dir / "b.dat", second);
  FileList files{dir / "a.dat", dir / "b.dat"};
  OutputList outputs;
  EncodeOptions options;
  options.Format = format;
  options.Files = &files;
  options.Outputs = &outputs;
  ScriptedHost host;
  Random random(1);
  FixedClock clock{LocalTime{}};
  RefusingAllocator alloc;
  alloc.refuseFirst = 1;
  EncodeOperation op(options, {host, host, nullptr, random, clock, alloc});
  op.Run();
  EXPECT_TRUE(op.Failed());
  EXPECT_EQ(host.MessageTexts(), std::vector<std::string>{"Unable to allocate enough memory!"});
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_LT(std::filesystem::file_size(outputs[0]), 1000u);

  // The second output decodes back to its input.
  OperationRig rig;
  rig.files = {outputs[1]};
  rig.options.DefaultDirectory = rig.dir.Path();
  rig.options.Format = format;
  EXPECT_FALSE(rig.Run());
  EXPECT_TRUE(HasBytes(rig.dir / "b.dat", second));
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderShortOfMemory,
                         ::testing::Values(CodeFormat::MIME, CodeFormat::UU, CodeFormat::XX,
                                           CodeFormat::BtoA, CodeFormat::BinHex, CodeFormat::Yenc),
                         [](const auto& info) { return FormatName(info.param); });

// A working buffer given again after use is zero-filled like a new one, over
// all of the size asked for, also when it was a larger one.
TEST(WorkingBuffers, GivenAgainZeroFilled) {
  constexpr std::size_t kSize = 300 * 1024;
  for (const std::size_t again : {kSize, kSize / 2}) {
    Buffer used = DefaultAllocator().Allocate(kSize);
    ASSERT_TRUE(used);
    std::memset(used.get(), 0xAB, kSize);
    used.reset();
    const Buffer next = DefaultAllocator().Allocate(again);
    ASSERT_TRUE(next);
    EXPECT_EQ(std::count(next.get(), next.get() + again, '\0'), static_cast<long>(again));
  }
}

}  // namespace
}  // namespace korv::test
