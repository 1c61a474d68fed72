// SPDX-License-Identifier: MIT
// The btoa and BinHex codecs and the Base64 and UU/XX line decoders against
// their plain reference versions (fuzz/reference): for any text the decoders
// give the same bytes, the same messages and progress, and leave the input at
// the same place, in small and large buffers; the btoa encoder gives the same
// section for any bytes. The btoa codecs run at every kernel level, and the
// decoder also on the text repeated past the most lines it joins at once.
// The line decoders also get the text cut into lines of one length, the
// lines they decode where they lie in the buffer.
#include <cstdlib>
#include <string>

#include "fuzz_host.h"
#include "reference/line_codecs_reference.h"

using namespace korv;

namespace {

// Writes down what the user would see: progress and message texts.
class RecordingUi : public QuietUi {
 public:
  void SetProgress(int position, int range) override {
    seen += 'P' + std::to_string(position) + '/' + std::to_string(range);
  }
  Answer ShowMessage(const Message& m) override {
    seen += 'M' + std::string(m.text);
    return QuietUi::ShowMessage(m);
  }
  std::string seen;
};

template <typename Decoder>
std::string Decode(const std::string& text, size_t bufferSize, Decoder decode) {
  RecordingUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  decode(*in, out, host);
  return out.bytes + '|' + std::to_string(in->Tell()) + '|' + ui.seen;
}

template <typename Encoder>
std::string Encode(const std::string& data, Encoder encode) {
  RecordingUi ui;
  RunState state;
  CodecHost host(ui, state);
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(data));
  MemoryOutput out;
  encode(in, out, host);
  return out.bytes + '|' + ui.seen;
}

void CompareLineDecoders(const std::string& text) {
  const DecodeTables& t = FuzzTables();
  for (size_t bufferSize : {3, 200, 4096}) {
    if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
          DecodeBase64(in, out, t.base64, h);
        }) != Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
          DecodeBase64Reference(in, out, t.base64, h);
        }))
      std::abort();
    for (const DecodeTable* table : {&t.uu, &t.xx}) {
      if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
            DecodeUuXx(in, out, *table, h);
          }) != Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
            DecodeUuXxReference(in, out, *table, h);
          }))
        std::abort();
    }
  }
}

constexpr KernelLevel kLevels[] = {KernelLevel::Scalar, KernelLevel::Sse2, KernelLevel::Ssse3,
                                   KernelLevel::Avx2};

// The btoa decoder at every kernel level against the reference.
void CompareBtoaDecoders(const std::string& text, size_t bufferSize, bool v5) {
  const std::string want = Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
    DecodeBtoaReference(in, out, v5, h);
  });
  for (KernelLevel level : kLevels) {
    if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
          DecodeBtoa(in, out, v5, h, level);
        }) != want)
      std::abort();
  }
}

// The BinHex decoder at every kernel level and with each CRC (a level this
// CPU lacks falls back, as on a CPU without it), in both output steps.
void CompareBinHex(const std::string& text, size_t bufferSize) {
  const DecodeTable& binhex = FuzzTables().binhex;
  const std::string want = Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
    DecodeBinHexReference(in, out, binhex, h);
  });
  for (KernelLevel level : kLevels)
    for (CrcLevel crc : {CrcLevel::Table, CrcLevel::Clmul, CrcLevel::Vpclmul})
      for (uint64_t largeFrom : {uint64_t{0}, BinHexTuning{}.largeFrom})
        if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
              DecodeBinHex(in, out, binhex, h, BinHexTuning{level, crc, largeFrom});
            }) != want)
          std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  for (size_t bufferSize : {3, 4096}) {
    for (bool v5 : {false, true}) CompareBtoaDecoders(text, bufferSize, v5);
    CompareBinHex(text, bufferSize);
  }
  CompareLineDecoders(text);
  CompareLineDecoders(Cut(text, 8));
  CompareLineDecoders(Cut(text, 76));
  CompareLineDecoders(Cut(text, 61));
  // Lines of one length, which the BinHex decoder takes where they lie.
  for (size_t width : {64, 61}) CompareBinHex(Cut(text, width), 4096);
  CompareBinHex(Cut(text, 64), 1027);
  // Joined lines past the most decoded together, in an input whose length
  // makes the bar's steps longer than that: the text again and again, then
  // an end line and a tail that is never read.
  if (!text.empty()) {
    std::string big;
    while (big.size() < 3 * 4096) big += text;
    big += "\nxbtoa End N 0\n" + std::string(200000, 'x');
    for (bool v5 : {false, true}) CompareBtoaDecoders(big, 4096, v5);
  }
  const std::string want = Encode(text, [](BinaryInput& in, Output& out, CodecHost& h) {
    EncodeBtoaReference(in, out, "f", h);
  });
  for (KernelLevel level : kLevels) {
    if (Encode(text, [&](BinaryInput& in, Output& out, CodecHost& h) {
          EncodeBtoa(in, out, "f", h, level);
        }) != want)
      std::abort();
  }
  return 0;
}
