// SPDX-License-Identifier: MIT
// The vector kernels of the codecs against their scalar forms: for any text
// the quoted-printable decoder gives at every kernel level the bytes, and
// leaves the input where, the one-character-at-a-time form does, in small
// and large buffers.
#include <cstdlib>
#include <string>

#include "codecs/quoted_printable.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

constexpr KernelLevel kLevels[] = {KernelLevel::Scalar, KernelLevel::Sse2, KernelLevel::Ssse3,
                                   KernelLevel::Avx2};

std::string DecodeQp(const std::string& text, size_t bufferSize, KernelLevel level) {
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  DecodeQuotedPrintableAt(level, *in, out, "b", host, QpInputEnd::BodyEnd, {});
  return out.bytes + '|' + std::to_string(in->Tell());
}

void CompareQp(const std::string& text) {
  for (size_t bufferSize : {3, 4096}) {
    const std::string want = DecodeQp(text, bufferSize, KernelLevel::Scalar);
    for (KernelLevel level : kLevels)
      if (DecodeQp(text, bufferSize, level) != want) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest = AsText(data + 1, size - 1);
  switch (data[0] % 2) {
    default:
      CompareQp(rest);
      break;
  }
  return 0;
}
