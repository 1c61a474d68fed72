// SPDX-License-Identifier: MIT
// BinHex decoding of arbitrary text: no crash, no unbounded memory (a huge
// announced fork length just runs out of input), the same bytes whatever the
// read size.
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
  if (at(4096).bytes != at(3).bytes) std::abort();
  return 0;
}
