// SPDX-License-Identifier: MIT
// ctest runs the codec tests once per kernel level (codecs_tests@scalar,
// @sse2, @ssse3, @avx2), naming the level in KORV32_KERNEL as a user would
// for korv32. Here the program takes that level as the launcher does, says
// it in the log, and skips every test when this CPU lacks the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "codecs/kernel_level.h"

namespace korv {
namespace {

class KernelLevelEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    const char* asked = std::getenv("KORV32_KERNEL");
    if (asked != nullptr && *asked != '\0') {
      const std::optional<KernelLevel> level = ParseKernelLevel(asked);
      ASSERT_TRUE(level.has_value()) << "KORV32_KERNEL=" << asked << " names no kernel level";
      if (*level > CpuKernelLevel())
        GTEST_SKIP() << "this CPU runs kernels up to " << KernelLevelName(CpuKernelLevel())
                     << ", not " << asked;
    }
    EXPECT_EQ(ChooseKernelLevel(asked), "");
    if (asked != nullptr && *asked != '\0') {
      EXPECT_STREQ(KernelLevelName(BestKernelLevel()), asked);
    }
    std::printf("Codec kernels at level %s (this CPU runs up to %s)\n",
                KernelLevelName(BestKernelLevel()), KernelLevelName(CpuKernelLevel()));
  }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new KernelLevelEnvironment);

}  // namespace
}  // namespace korv
