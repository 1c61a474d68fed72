// The standard and the fast UU/XX decoders must agree on every input, for both
// alphabets: the same bytes out and the input left at the same place.
#include <cstdlib>

#include "codecs/fast_decoders.h"
#include "codecs/uuxx.h"
#include "fuzz_host.h"

using namespace korv;

namespace {
struct Result {
  std::string bytes;
  uint64_t position;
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
  static DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  std::string text = AsText(data, size);
  for (const DecodeTable* table : {&tables.uu, &tables.xx}) {
    Result standard = Run(text, DecodeUuXx, *table, 4096);
    Result small = Run(text, DecodeUuXx, *table, 5);
    Result fast = Run(text, DecodeUuXxFast, *table, 4096);
    if (standard.bytes != small.bytes || standard.position != small.position) std::abort();
    if (standard.bytes != fast.bytes || standard.position != fast.position) std::abort();
  }
  return 0;
}
