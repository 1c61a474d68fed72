// SPDX-License-Identifier: MIT
// The scan's prefilter on any text: at every kernel level and at buffer
// sizes that put the buffer's ends anywhere against the blocks of 64
// characters, it passes over exactly the lines that reading every line
// and testing each would pass over, pumps once for each, and stops at the
// same lines.
#include <cstdlib>
#include <string>
#include <vector>

#include "decode/line_prefilter.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

struct Run {
  std::vector<uint64_t> kept;
  long lines = 0;
  bool operator==(const Run&) const = default;
};

class CountingUi : public QuietUi {
 public:
  void PumpMessages() override { ++pumps; }
  long pumps = 0;
};

Run Scan(const std::string& text, size_t bufferSize, const LinePrefilter* filter) {
  static const LinePrefilter exact(KernelLevel::Scalar);
  CountingUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto input = TextOf(text, bufferSize);
  LinePrefilter::PassState pass;
  Run run;
  std::string line;
  for (;;) {
    if (filter)
      while (filter->PassOver(*input, host, pass)) {
      }
    const uint64_t at = input->Tell();
    if (!input->ReadLine(line, text.size() + 1)) break;
    if (!exact.Skips(line.data(), line.size())) run.kept.push_back(at);
    host.PumpMessages();
  }
  run.lines = ui.pumps;
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  const Run lineByLine = Scan(text, text.size() + 2, nullptr);
  static const std::vector<LinePrefilter> filters = [] {
    std::vector<LinePrefilter> f;
    for (KernelLevel l : {KernelLevel::Scalar, KernelLevel::Ssse3, KernelLevel::Avx2})
      if (l <= CpuKernelLevel()) f.emplace_back(l);
    return f;
  }();
  for (const LinePrefilter& filter : filters)
    for (size_t bufferSize : {3u, 64u, 65u, 129u, 4096u})
      if (Scan(text, bufferSize, &filter) != lineByLine) std::abort();
  return 0;
}
