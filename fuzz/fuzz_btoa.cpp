// SPDX-License-Identifier: MIT
// btoa decoding of arbitrary text: no crash, and the same bytes whatever the
// read size, in both variants.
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
    if (at(4096).bytes != at(3).bytes) std::abort();
  }
  return 0;
}
