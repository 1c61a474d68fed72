// SPDX-License-Identifier: MIT
// The standard and the fast Base64 decoders must agree on every input: the
// same bytes out, the input left at the same place and the same word on
// whether a line of text ended the data, whatever the read size, the chunk
// size of the fast decoder and the line kernel it uses.
#include <cstdlib>

#include "codecs/base64.h"
#include "codecs/fast_decoders.h"
#include "codecs/fast_tuning.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  const DecodeTable& table = FuzzTables().base64;
  bool endedAtText = false;
  auto standardAt = [&](size_t bufferSize) {
    return RunDecoder(text, bufferSize, [&](TextInput& in, Output& out, CodecHost& host) {
      endedAtText = DecodeBase64EndedByText(in, out, table, host);
    });
  };
  const DecodeResult standard = standardAt(4096);
  const bool standardAtText = endedAtText;
  if (!(standardAt(7) == standard) || endedAtText != standardAtText) std::abort();
  // The smallest chunk the fast decoder takes, so that chunk edges fall
  // everywhere; every kernel this CPU runs.
  for (int level = 0; level <= static_cast<int>(CpuKernelLevel()); ++level) {
    FastTuning tuning{1, static_cast<KernelLevel>(level)};
    auto fast = [&](TextInput& in, Output& out, CodecHost& host) {
      endedAtText = DecodeBase64FastEndedByText(in, out, table, host, tuning);
    };
    if (!(RunDecoder(text, 4096, fast) == standard) || endedAtText != standardAtText) std::abort();
  }
  return 0;
}
