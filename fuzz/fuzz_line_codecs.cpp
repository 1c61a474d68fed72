// SPDX-License-Identifier: MIT
// The btoa and BinHex codecs against their plain reference versions
// (fuzz/reference): for any text the decoders give the same bytes, the same
// messages and progress, and leave the input at the same place, in small and
// large buffers; the btoa encoder gives the same section for any bytes.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  const DecodeTable& binhex = FuzzTables().binhex;
  for (size_t bufferSize : {3, 4096}) {
    for (bool v5 : {false, true}) {
      if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
            DecodeBtoa(in, out, v5, h);
          }) != Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
            DecodeBtoaReference(in, out, v5, h);
          }))
        std::abort();
    }
    if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
          DecodeBinHex(in, out, binhex, h);
        }) != Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
          DecodeBinHexReference(in, out, binhex, h);
        }))
      std::abort();
  }
  if (Encode(text, [](BinaryInput& in, Output& out, CodecHost& h) { EncodeBtoa(in, out, "f", h); }) !=
      Encode(text, [](BinaryInput& in, Output& out, CodecHost& h) {
        EncodeBtoaReference(in, out, "f", h);
      }))
    std::abort();
  return 0;
}
