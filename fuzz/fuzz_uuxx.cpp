// SPDX-License-Identifier: MIT
// The standard and the fast UU/XX decoders must agree on every input, for both
// alphabets: the same bytes out and the input left at the same place, whatever
// the read size, the chunk size of the fast decoder and its line kernel.
#include <cstdlib>

#include "codecs/fast_decoders.h"
#include "codecs/fast_tuning.h"
#include "codecs/uuxx.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  for (const DecodeTable* table : {&FuzzTables().uu, &FuzzTables().xx}) {
    auto standardAt = [&](size_t bufferSize) {
      return RunDecoder(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& host) {
        DecodeUuXx(in, out, *table, host);
      });
    };
    const DecodeResult standard = standardAt(4096);
    if (!(standardAt(5) == standard)) std::abort();
    for (int level = 0; level <= static_cast<int>(CpuKernelLevel()); ++level) {
      FastTuning tuning{1, static_cast<KernelLevel>(level)};
      auto fast = [&](TextInput& in, Output& out, CodecHost& host) {
        DecodeUuXxFast(in, out, *table, host, tuning);
      };
      if (!(RunDecoder(text, 4096, fast) == standard)) std::abort();
    }
  }
  return 0;
}
