// The standard and the fast UU/XX decoders must agree on every input, for both
// alphabets: the same bytes out and the input left at the same place, whatever
// the read size, the chunk size of the fast decoder and its line kernel.
#include <cstdlib>

#include "codecs/fast_decoders.h"
#include "codecs/fast_tuning.h"
#include "codecs/uuxx.h"
#include "fuzz_host.h"

using namespace korv;

namespace {
struct Result {
  std::string bytes;
  uint64_t position;
  bool operator==(const Result&) const = default;
};

template <typename Decoder>
Result Run(const std::string& text, Decoder decode, const DecodeTable& table, size_t bufferSize) {
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  decode(*in, out, table, host);
  return {out.bytes, in->Tell()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  for (const DecodeTable* table : {&FuzzTables().uu, &FuzzTables().xx}) {
    const Result standard = Run(text, DecodeUuXx, *table, 4096);
    if (!(Run(text, DecodeUuXx, *table, 5) == standard)) std::abort();
    for (int level = 0; level <= static_cast<int>(BestKernelLevel()); ++level) {
      FastTuning tuning{1, static_cast<KernelLevel>(level)};
      auto fast = [&](TextInput& in, Output& out, const DecodeTable& t, CodecHost& host) {
        DecodeUuXxFast(in, out, t, host, tuning);
      };
      if (!(Run(text, fast, *table, 4096) == standard)) std::abort();
    }
  }
  return 0;
}
