// SPDX-License-Identifier: MIT
// The vector kernels of the codecs against their scalar forms: for any text
// the quoted-printable decoder gives at every kernel level the bytes, and
// leaves the input where, the one-character-at-a-time form does, in small
// and large buffers; for any bytes the encoders' 6-bit step gives the
// scalar text in every alphabet, and BinHex's run-length layer the scalar
// stream.
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/binhex.h"
#include "codecs/encode_kernels.h"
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

void CompareEncoders(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t groups = bytes.size() / 3;
  // The kernels read a little past the groups they take.
  std::vector<uint8_t> in(data, data + bytes.size());
  in.resize(bytes.size() + kEncodeSlack);
  for (const char* alphabet : {kBase64Alphabet, kUuEncodeAlphabet, kXxAlphabet, kBinHexAlphabet}) {
    std::string want(4 * groups, '\0');
    EncodeGroups(alphabet, data, groups, want.data());
    for (KernelLevel level : kLevels) {
      std::string got(4 * groups + kEncodeSlack, '\0');
      if (SixBitEncoder(alphabet, level).Encode(in.data(), groups, got.data()) !=
              got.data() + 4 * groups ||
          got.compare(0, 4 * groups, want) != 0)
        std::abort();
    }
  }
  std::vector<uint8_t> want(2 * bytes.size() + 2), got(want.size());
  want.resize(BinHexRleCompress(data, bytes.size(), want.data(), KernelLevel::Scalar));
  for (KernelLevel level : kLevels) {
    got.assign(2 * bytes.size() + 2, 0);
    got.resize(BinHexRleCompress(data, bytes.size(), got.data(), level));
    if (got != want) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest = AsText(data + 1, size - 1);
  switch (data[0] % 2) {
    case 1:
      CompareEncoders(rest);
      break;
    default:
      CompareQp(rest);
      break;
  }
  return 0;
}
