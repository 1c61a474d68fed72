// BinHex decoding of arbitrary text: no crash, no unbounded memory (a huge
// announced fork length just runs out of input), the same bytes whatever the
// read size.
#include <cstdlib>

#include "codecs/binhex.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  std::string text = AsText(data, size);
  std::string first;
  for (size_t bufferSize : {4096, 3}) {
    QuietUi ui;
    RunState state;
    CodecHost host(ui, state);
    auto in = TextOf(text, bufferSize);
    MemoryOutput out;
    DecodeBinHex(*in, out, tables.binhex, host);
    if (bufferSize == 4096)
      first = out.bytes;
    else if (first != out.bytes)
      std::abort();
  }
  return 0;
}
