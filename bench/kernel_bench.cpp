// SPDX-License-Identifier: MIT
// The line kernels of the fast decoders on 76-character Base64 lines and
// 60-character UU lines, at every level this CPU runs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "codecs/group_kernels.h"

namespace {

using namespace korv;

void Lines(benchmark::State& state, bool uu) {
  auto level = static_cast<KernelLevel>(state.range(0));
  if (level > CpuKernelLevel()) {
    state.SkipWithError("level not supported by this CPU");
    return;
  }
  DecodeTables tables;
  BuildDecodeTables(tables);
  const DecodeTable& table = uu ? tables.uu : tables.base64;
  const char* alphabet = uu ? kUuEncodeAlphabet : kBase64Alphabet;
  const std::size_t chars = uu ? 60 : 76;
  constexpr std::size_t kLines = 4096;
  std::mt19937 gen(1);
  std::string text(chars * kLines, 'A');
  for (auto& c : text) c = alphabet[gen() % 64];
  std::vector<uint8_t> out(chars / 4 * 3 * kLines + kKernelSlack);
  const GroupKernel kernel(table, level);
  for (auto _ : state) {
    bool ok = true;
    for (std::size_t i = 0; i < kLines; ++i)
      ok &= kernel.DecodeLine(text.data() + i * chars, chars, out.data() + i * (chars / 4 * 3));
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Base64Lines(benchmark::State& state) { Lines(state, false); }
void UuLines(benchmark::State& state) { Lines(state, true); }

// 0 scalar, 1 SSE2 (the scalar kernel: these need SSSE3), 2 SSSE3, 3 AVX2
BENCHMARK(Base64Lines)->DenseRange(0, 3);
BENCHMARK(UuLines)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
