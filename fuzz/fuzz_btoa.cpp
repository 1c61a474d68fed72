// btoa decoding of arbitrary text: no crash, and the same bytes whatever the
// read size, in both variants.
#include <cstdlib>

#include "codecs/btoa.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  for (bool v5 : {false, true}) {
    std::string first;
    for (size_t bufferSize : {4096, 3}) {
      QuietUi ui;
      RunState state;
      CodecHost host(ui, state);
      auto in = TextOf(text, bufferSize);
      MemoryOutput out;
      DecodeBtoa(*in, out, v5, host);
      if (bufferSize == 4096)
        first = out.bytes;
      else if (first != out.bytes)
        std::abort();
    }
  }
  return 0;
}
