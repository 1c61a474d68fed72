// SPDX-License-Identifier: MIT
// The built korv32 reading its inputs through short reads, interrupted
// reads and a bad block, as a FUSE, NFS or SMB mount may give them: a shim
// preloaded into the program (short_reads_shim.cpp) shortens every read of
// the input. The decoded file is whole, or kept as NAME.partial with exit 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_korv.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Input {
  const char* label;
  const char* file;
  // Makes `file` in `dir` from `data.bin` there; false when the tool is missing.
  bool (*make)(const std::string& dir);
};

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

const Input kInputs[] = {
    {"MIME message by Python's email package", "in.eml",
     [](const std::string& dir) {
       return HaveTool("python3") &&
              Run("cd '" + dir + "' && python3 " KORV_TEST_DATA "/cli/make_eml.py in.eml data.bin");
     }},
    {"UU by uuencode", "in.uue",
     [](const std::string& dir) {
       return HaveTool("uuencode") &&
              Run("cd '" + dir + "' && uuencode data.bin data.bin > in.uue");
     }},
};

struct Shim {
  const char* label;
  std::vector<std::string> env;
  bool whole;  // else NAME.partial and exit 1
};

const Shim kShims[] = {
    {"reads of 100 bytes", {"SHIM_LONGEST=100"}, true},
    {"reads of 4,000 bytes, every other one interrupted",
     {"SHIM_LONGEST=4000", "SHIM_EINTR=1"},
     true},
    {"short reads before a bad block", {"SHIM_LONGEST=4000", "SHIM_EIO_AT=1000000"}, false},
};

TEST(ShortReads, BuiltProgramDecodesWholeOrKeepsPartial) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  const std::string data = RandomBytes(2 * 1000 * 1000, 11);
  for (const Input& input : kInputs) {
    ScratchDir dir;
    WriteFile(dir / "data.bin", data);
    if (!input.make(dir.Path())) {
      ADD_FAILURE() << input.label << ": the tool is missing";
      continue;
    }
    for (const Shim& shim : kShims) {
      for (const char* op : {"/D", "/FD"}) {
        SCOPED_TRACE(std::string(input.label) + ", " + shim.label + ", " + op);
        const std::string out = dir / "out";
        fs::remove_all(out);
        std::vector<std::string> env = shim.env;
        env.push_back("LD_PRELOAD=" KORV_SHORT_READS_SHIM);
        env.push_back("SHIM_PATH=" + (dir / input.file));
        // The shim comes before the sanitizer's run-time in the list of
        // libraries, which the sanitizer otherwise refuses.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                      ":verify_asan_link_order=0");
        const RunResult r = RunKorv({op, dir / input.file, out + "/"}, "/dev/null", env);
        if (shim.whole) {
          EXPECT_EQ(r.status, 0) << r.err;
          EXPECT_TRUE(ReadFile(out + "/data.bin") == data);
        } else {
          EXPECT_EQ(r.status, 1) << r.err;
          EXPECT_THAT(r.err, HasSubstr("Error reading input file"));
          EXPECT_FALSE(fs::exists(out + "/data.bin"));
          EXPECT_TRUE(fs::exists(out + "/data.bin.partial")) << r.err;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korv::test
