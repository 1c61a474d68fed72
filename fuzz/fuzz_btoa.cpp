// SPDX-License-Identifier: MIT
// btoa decoding of arbitrary text: no crash, and the same bytes whatever the
// read size, and the input left at the same place, in both variants.
#include <cstdlib>

#include "codecs/btoa.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  for (bool v5 : {false, true}) {
    auto at = [&](size_t bufferSize) {
      return RunDecoder(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& host) {
        DecodeBtoa(in, out, v5, host);
      });
    };
    // Peeked pieces grow a small buffer to a piece and its line end; sizes
    // around that edge take both ways.
    const DecodeResult want = at(4096);
    for (size_t bufferSize : {3, 257, 259}) {
      const DecodeResult got = at(bufferSize);
      if (got.bytes != want.bytes || got.position != want.position) std::abort();
    }
  }
  return 0;
}
