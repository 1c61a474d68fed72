// SPDX-License-Identifier: MIT
// Decodes one message split by mpack into about 2,000 part files, listed in a
// shuffled order, so that nearly every part has to be searched for.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "decode/decode_operation.h"

namespace {

namespace fs = std::filesystem;

// A dialog nobody looks at: no prompt is expected, every one is cancelled.
class QuietUi : public korv::OperationUi, public korv::FilenamePrompter {
 public:
  void Attach(korv::RunState*) override {}
  void SetStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void PumpMessages() override {}
  void Repaint() override {}
  void OperationFinished(std::string_view) override {}
  korv::Answer ShowMessage(const korv::Message&) override {
    ++messages;
    return korv::Answer::Ok;
  }
  korv::FilenameAnswer AskFilename(const korv::FilenameRequest&) override {
    ++messages;
    return {};
  }
  // Counts message boxes and filename prompts together; a nonzero value makes the benchmark report
  // an error.
  long messages = 0;
};

struct SplitMessage {
  std::string dir;
  std::vector<std::string> parts;  // shuffled
  uintmax_t size = 0;
};

// Splits 5.9 MB of random bytes with mpack into about 2,000 parts of 4,000 bytes.
bool MakeSplit(SplitMessage& m) {
  // mkdtemp replaces the X characters in place, so it needs a writable string.
  std::string tmpl = (fs::temp_directory_path() / "korv-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  m.dir = tmpl.c_str();
  std::mt19937 gen(1);
  std::string data(2007 * 2950, '\0');
  for (auto& c : data) c = static_cast<char>(gen() & 0xFF);
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // mpack reads it.
  std::ofstream(m.dir + "/big.dat", std::ios::binary) << data;
  m.size = data.size();
  std::string cmd = "cd '" + m.dir + "' && mpack -s bench -m 4000 -o part big.dat >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  // big.dat is removed before the listing and out is created after it, so neither ends up among
  // the parts.
  fs::remove(m.dir + "/big.dat");
  for (const auto& e : fs::directory_iterator(m.dir)) m.parts.push_back(e.path().string());
  // The seed is fixed, but directory_iterator promises no order, so the shuffled list can still
  // differ between runs.
  std::shuffle(m.parts.begin(), m.parts.end(), std::mt19937(2));
  fs::create_directory(m.dir + "/out");
  return m.parts.size() > 1;
}

// The split is made once per call, before the timed loop; each iteration then joins the same parts
// again with a fresh QuietUi and output list.
void BM_JoinShuffledParts(benchmark::State& state) {
  SplitMessage m;
  if (!MakeSplit(m)) {
    state.SkipWithError("mpack is needed to split the message");
    return;
  }
  korv::DecodeTables tables;
  korv::BuildDecodeTables(tables);
  korv::Random random;
  for (auto _ : state) {
    QuietUi ui;
    korv::OutputList outputs;
    korv::DecodeOptions options;
    options.tables = &tables;
    options.Files = &m.parts;
    options.Outputs = &outputs;
    options.DefaultDirectory = m.dir + "/out/";
    korv::DecodeOperation op(options, {ui, ui, nullptr, nullptr, random, korv::DefaultAllocator()});
    op.Run();
    // Checking and cleaning up stay out of the measured time. The check compares the size of the
    // joined file, not its contents.
    state.PauseTiming();
    if (op.Failed() || ui.messages || fs::file_size(m.dir + "/out/big.dat") != m.size) {
      state.SkipWithError("the parts did not join into the original");
    }
    // Frees the name, so that the next iteration can write out/big.dat again.
    fs::remove(m.dir + "/out/big.dat");
    state.ResumeTiming();
  }
  state.counters["parts"] = static_cast<double>(m.parts.size());
  // Throughput is based on the original 2007 * 2950 = 5,920,650 bytes, not on the size of the
  // encoded parts.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.size));
  fs::remove_all(m.dir);
}
BENCHMARK(BM_JoinShuffledParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
