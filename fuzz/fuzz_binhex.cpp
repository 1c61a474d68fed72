// SPDX-License-Identifier: MIT
// BinHex decoding of arbitrary text: no crash, no unbounded memory (a huge
// announced fork length just runs out of input), the same bytes whatever the
// read size, and the input left at the same place.
#include <cstdlib>

#include "codecs/binhex.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  auto at = [&](size_t bufferSize) {
    return RunDecoder(text, bufferSize, [](TextInput& in, Output& out, CodecHost& host) {
      DecodeBinHex(in, out, FuzzTables().binhex, host);
    });
  };
  // The same bytes and the same final position (after the data CRC), also
  // where the buffer is just under or over a piece and its line end.
  const DecodeResult want = at(4096);
  for (size_t bufferSize : {3, 1025, 1027}) {
    const DecodeResult got = at(bufferSize);
    if (got.bytes != want.bytes || got.position != want.position) std::abort();
  }
  return 0;
}
