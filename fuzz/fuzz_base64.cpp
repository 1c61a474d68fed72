// The standard and the fast Base64 decoders must agree on every input: the
// same bytes out and the input left at the same place, whatever the read
// size, the chunk size of the fast decoder and the line kernel it uses.
#include <cstdlib>

#include "codecs/base64.h"
#include "codecs/fast_decoders.h"
#include "codecs/fast_tuning.h"
#include "fuzz_host.h"

using namespace korv;

namespace {
struct Result {
  std::string bytes;
  uint64_t position;
  bool operator==(const Result&) const = default;
};

template <typename Decoder>
Result Run(const std::string& text, Decoder decode, size_t bufferSize) {
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  decode(*in, out, FuzzTables().base64, host);
  return {out.bytes, in->Tell()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  const Result standard = Run(text, DecodeBase64, 4096);
  if (!(Run(text, DecodeBase64, 7) == standard)) std::abort();
  // The smallest chunk the fast decoder takes, so that chunk edges fall
  // everywhere; every kernel this CPU runs.
  for (int level = 0; level <= static_cast<int>(BestKernelLevel()); ++level) {
    FastTuning tuning{1, static_cast<KernelLevel>(level)};
    auto fast = [&](TextInput& in, Output& out, const DecodeTable& t, CodecHost& host) {
      DecodeBase64Fast(in, out, t, host, tuning);
    };
    if (!(Run(text, fast, 4096) == standard)) std::abort();
  }
  return 0;
}
