// SPDX-License-Identifier: MIT
// 100 MB through the converter: the result matches an independent
// conversion and memory stays flat.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "support/scratch_dir.h"
#include "support/scripted_host.h"
#include "util/line_ends.h"

namespace korv::test {
namespace {

// Converts 100 MB of mixed line ends and compares the result with one made by a Python regular
// expression, while checking that the peak resident size of the process hardly grows.
long PeakRssKb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

TEST(ConvertFileSlow, HundredMegabytesWithFlatMemory) {
  if (std::system("python3 -c pass") != 0) GTEST_SKIP() << "python3 is needed for the reference";
  ScratchDir dir;
  std::string in = dir / "big.txt", ours = dir / "big.txt.out", theirs = dir / "reference.out";
  {
    // Lines of varying length with LF, CR and CR LF ends, NULs and 8-bit bytes.
    std::ofstream f(in, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    // The fixed start value makes the input the same on each run.
    uint32_t x = 12345;
    for (int mb = 0; mb < 100; ++mb) {
      for (char& c : chunk) {
        x = x * 1103515245u + 12345u;
        // Three of the 64 values pick LF, CR or NUL, and a 1 followed by a 0 makes a CR LF pair.
        // The rest map to 0x20 to 0xFF, so they add no line ends.
        uint32_t r = (x >> 16) % 64;
        c = r == 0   ? '\n'
            : r == 1 ? '\r'
            : r == 2 ? '\0'
                     : static_cast<char>(0x20 + (x >> 8) % 224);
      }
      f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
  }
  // The peak never falls, so it is read after the input is written and the 1 MB chunk is already
  // counted.
  long before = PeakRssKb();
  ScriptedHost ui;
  ConvertTextModel model;
  model.SetPaths(in, ours);
  ASSERT_EQ(model.ConvertFile({ui, ui, nullptr}), ConvertResult::Ok);
  long grown = PeakRssKb() - before;
  EXPECT_LT(grown, 8 * 1024) << "peak RSS grew by " << grown << " kB";

  // The pair comes first in the pattern; otherwise CR LF would match as two line ends.
  std::string script =
      "import re,sys; d=open(sys.argv[1],'rb').read(); "
      "open(sys.argv[2],'wb').write(re.sub(rb'\\r\\n|\\r|\\n', b'\\r\\n', d))";
  std::string cmd = "python3 -c \"" + script + "\" '" + in + "' '" + theirs + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string cmp = "cmp -s '" + ours + "' '" + theirs + "'";
  EXPECT_EQ(std::system(cmp.c_str()), 0) << "conversion differs from the reference";
}

}  // namespace
}  // namespace korv::test
