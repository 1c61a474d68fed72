// SPDX-License-Identifier: MIT
// The yEnc body decoder and the encoder, at every kernel level, against
// their plain reference versions (fuzz/reference): for any text the decoder
// gives the same bytes, CRC, keyword values, messages and progress and
// leaves the input at the same place, in small and large buffers; for any
// bytes the encoder writes the same text and messages. The text is also tried cut into
// lines, as a body is.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/crc32.h"
#include "fuzz_host.h"
#include "reference/yenc_reference.h"

using namespace korv;

namespace {

class RecordingUi : public QuietUi {
 public:
  void SetProgress(int position, int range) override {
    seen += 'P' + std::to_string(position) + '/' + std::to_string(range);
    bar.push_back(position);
  }
  Answer ShowMessage(const Message& m) override {
    seen += 'M' + std::string(m.text);
    messages += 'M' + std::string(m.text);
    return QuietUi::ShowMessage(m);
  }
  std::string seen;      // progress and messages, in order
  std::string messages;  // the messages alone
  std::vector<int> bar;
};

std::string Describe(const YencBody& b) {
  return std::to_string(b.bytes) + ' ' + std::to_string(b.crc) + ' ' + std::to_string(b.endFound) +
         ' ' + std::to_string(b.end.size) + ' ' + std::to_string(b.end.part) + ' ' +
         std::to_string(b.end.pcrc32) + ' ' + std::to_string(b.end.crc32) + ' ' +
         std::to_string(b.end.hasSize) + std::to_string(b.end.hasPcrc32) +
         std::to_string(b.end.hasCrc32) + ' ' + std::to_string(b.partFound) + ' ' +
         std::to_string(b.part.begin) + ' ' + std::to_string(b.part.end);
}

template <typename Decoder>
std::string Decode(const std::string& text, size_t bufferSize, Decoder decode) {
  RecordingUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  const YencBody body = decode(*in, out, host);
  if (body.crc != Crc32(0, out.bytes.data(), out.bytes.size())) std::abort();
  return out.bytes + '|' + std::to_string(in->Tell()) + '|' + Describe(body) + '|' + ui.seen;
}

// The text and the messages. The encoders read blocks of different sizes,
// so their bars step at different times; each must go from 0 to full
// without going back.
template <typename Encoder>
std::string Encode(const std::string& data, Encoder encode) {
  RecordingUi ui;
  RunState state;
  CodecHost host(ui, state);
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(data));
  MemoryOutput out;
  encode(in, out, host);
  if (ui.bar.empty() || ui.bar.front() != 0 || ui.bar.back() != CodecHost::kRange ||
      !std::is_sorted(ui.bar.begin(), ui.bar.end()))
    std::abort();
  return out.bytes + '|' + ui.messages;
}

void CompareDecoders(const std::string& text) {
  for (size_t bufferSize : {3, 200, 4096}) {
    const std::string want = Decode(text, bufferSize, [](TextInput& in, Output& out, CodecHost& h) {
      return DecodeYencBodyReference(in, out, h);
    });
    for (int l = 0; l <= static_cast<int>(CpuKernelLevel()); ++l) {
      const auto level = static_cast<KernelLevel>(l);
      if (Decode(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& h) {
            return DecodeYencBody(in, out, h, level);
          }) != want)
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  CompareDecoders(text);
  CompareDecoders(Cut(text, 128));
  CompareDecoders(Cut(text, 37));
  const std::string want = Encode(text, [](BinaryInput& in, Output& out, CodecHost& h) {
    EncodeYencReference(in, out, "f", h);
  });
  for (int l = 0; l <= static_cast<int>(CpuKernelLevel()); ++l) {
    const auto level = static_cast<KernelLevel>(l);
    if (Encode(text, [&](BinaryInput& in, Output& out, CodecHost& h) {
          EncodeYenc(in, out, "f", h, level);
        }) != want)
      std::abort();
  }
  return 0;
}
