// SPDX-License-Identifier: MIT
// KORV32_KERNEL as a user sets it to compare the kernel levels: every level
// this CPU runs decodes the same file with the same report; a level above
// the CPU's or an unknown name is said once on stderr and the run goes on at
// the CPU's best.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codecs/kernel_level.h"
#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(KernelOverride, EveryValueDecodesTheSameAndOddOnesAreSaidOnce) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
  ScratchDir dir;
  fs::create_directories(dir / "in");
  // Long enough for the vector kernels: lines of 76 characters, many of them.
  std::string payload;
  for (int i = 0; i < 20000; ++i) payload.push_back(static_cast<char>((i * 7919) >> 3));
  const std::string data = dir.Write("src/a.bin", payload);
  const std::string eml = dir / "in/a.eml";
  ASSERT_EQ(
      std::system(
          ("python3 " KORV_TEST_DATA "/cli/make_eml.py '" + eml + "' '" + data + "'").c_str()),
      0);

  const auto run = [&](const std::string& value, const std::string& out) {
    fs::create_directories(dir / "tmp");
    return RunKorv({"/D", eml, out + "/"}, "/dev/null",
                   {"KORV32_KERNEL=" + value, "XDG_CONFIG_HOME=" + (dir / "config"),
                    "TMPDIR=" + (dir / "tmp")});
  };
  const RunResult plain = run("", dir / "plain");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(ReadFile(dir / "plain/a.bin"), payload);

  const std::string cpu = KernelLevelName(CpuKernelLevel());
  struct Case {
    std::string value, note;  // note: the line before the run's own stderr
  } cases[] = {
      {"scalar", ""},
      {"sse2", CpuKernelLevel() >= KernelLevel::Sse2 ? "" : "above"},
      {"ssse3", CpuKernelLevel() >= KernelLevel::Ssse3 ? "" : "above"},
      {"avx2", CpuKernelLevel() >= KernelLevel::Avx2 ? "" : "above"},
      {"AVX-512", "korv32: KORV32_KERNEL=AVX-512 is not one of scalar, sse2, ssse3, avx2; using " +
                      cpu + "\n"},
  };
  int n = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.note == "above")
      c.note = "korv32: KORV32_KERNEL=" + c.value + ": this CPU runs kernels up to " + cpu +
               "; using " + cpu + "\n";
    const std::string out = dir / ("out" + std::to_string(n++));
    const RunResult r = run(c.value, out);
    EXPECT_EQ(r.status, plain.status);
    EXPECT_EQ(ReadFile(out + "/a.bin"), payload);
    // The same report, but for the output directory's name.
    const auto asPlain = [&](std::string text) {
      for (std::size_t at; (at = text.find(out)) != std::string::npos;)
        text.replace(at, out.size(), dir / "plain");
      return text;
    };
    EXPECT_EQ(asPlain(r.err), c.note + plain.err);
    EXPECT_EQ(asPlain(r.out), plain.out);
  }
}

}  // namespace
}  // namespace korv::test
