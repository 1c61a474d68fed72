// SPDX-License-Identifier: MIT
// The kernel levels a test runs a vector kernel at: each one this CPU has.
#pragma once

#include <vector>

#include "codecs/kernel_level.h"

namespace korv::test {

// Each kernel level this CPU runs, scalar first.
inline std::vector<KernelLevel> KernelLevels() {
  std::vector<KernelLevel> levels;
  for (int l = 0; l <= static_cast<int>(CpuKernelLevel()); ++l)
    levels.push_back(static_cast<KernelLevel>(l));
  return levels;
}

}  // namespace korv::test
