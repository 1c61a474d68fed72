// The standard and the fast Base64 decoders must agree on every input: the
// same bytes out and the input left at the same place.
#include <cstdlib>

#include "codecs/base64.h"
#include "codecs/fast_decoders.h"
#include "fuzz_host.h"

using namespace korv;

namespace {
struct Result {
  std::string bytes;
  uint64_t position;
};

template <typename Decoder>
Result Run(const std::string& text, Decoder decode, size_t bufferSize) {
  static DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  decode(*in, out, tables.base64, host);
  return {out.bytes, in->Tell()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  Result standard = Run(text, DecodeBase64, 4096);
  Result small = Run(text, DecodeBase64, 7);
  Result fast = Run(text, DecodeBase64Fast, 4096);
  if (standard.bytes != small.bytes || standard.position != small.position) std::abort();
  if (standard.bytes != fast.bytes || standard.position != fast.position) std::abort();
  return 0;
}
