// SPDX-License-Identifier: MIT
#include "codecs/kernel_level.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
// Finds the highest vector level the CPU runs and holds the level the codecs use. The CPU is asked
// on first use and the answers are only read afterwards. The chosen level sits in one atomic,
// where -1 means that no choice was made. ChooseKernelLevel looks a request up by name, caps it at
// the CPU's level and stores it for BestKernelLevel to read.
#define KORV_X86_LEVELS 1
#endif

namespace korv {
namespace {

struct CpuFeatures {
  KernelLevel level = KernelLevel::Scalar;
  bool clmul = false;
  bool vpclmul = false;
};

CpuFeatures AskCpu() {
  CpuFeatures f;
#ifdef KORV_X86_LEVELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) f.level = KernelLevel::Sse2;
  // Each level needs the one below it, so a CPU reporting avx2 without ssse3 stays at Sse2.
  if (f.level == KernelLevel::Sse2 && __builtin_cpu_supports("ssse3")) f.level = KernelLevel::Ssse3;
  if (f.level == KernelLevel::Ssse3 && __builtin_cpu_supports("avx2")) f.level = KernelLevel::Avx2;
  f.clmul = __builtin_cpu_supports("pclmul");
  f.vpclmul = f.clmul && __builtin_cpu_supports("vpclmulqdq");
#endif
  return f;
}

const CpuFeatures& Cpu() {
  static const CpuFeatures cpu = AskCpu();
  return cpu;
}

// Set at most once, before the codecs run; atomic so that a decode thread
// started later reads it without a race report.
std::atomic<int> chosen{-1};

// Indexed by the value of KernelLevel, so the order must follow the enum.
constexpr const char* kNames[] = {"scalar", "sse2", "ssse3", "avx2"};

}  // namespace

const char* KernelLevelName(KernelLevel level) { return kNames[static_cast<int>(level)]; }

std::optional<KernelLevel> ParseKernelLevel(std::string_view name) {
  for (int l = 0; l <= static_cast<int>(KernelLevel::Avx2); ++l)
    if (name == kNames[l]) return static_cast<KernelLevel>(l);
  return std::nullopt;
}

KernelLevel CpuKernelLevel() { return Cpu().level; }

KernelLevel BestKernelLevel() {
  const int l = chosen.load(std::memory_order_relaxed);
  return l < 0 ? CpuKernelLevel() : static_cast<KernelLevel>(l);
}

bool CpuHasClmul() { return Cpu().clmul; }
bool CpuHasVpclmul() { return Cpu().vpclmul; }

std::string ChooseKernelLevel(const char* request) {
  const KernelLevel cpu = CpuKernelLevel();
  KernelLevel level = cpu;
  std::string note;
  if (request != nullptr && *request != '\0') {
    const std::string_view name(request);
    if (std::optional<KernelLevel> asked = ParseKernelLevel(name)) {
      level = *asked;
      // For "avx2" on a CPU that stops at Ssse3, the note names both and Ssse3 is stored.
      if (level > cpu) {
        note = "KORV32_KERNEL=" + std::string(name) + ": this CPU runs kernels up to " +
               KernelLevelName(cpu) + "; using " + KernelLevelName(cpu);
        level = cpu;
      }
    } else {
      note = "KORV32_KERNEL=" + std::string(name) +
             " is not one of scalar, sse2, ssse3, avx2; using " + KernelLevelName(cpu);
    }
  }
  // Stored without a request too, so a later call replaces an earlier choice.
  chosen.store(static_cast<int>(level), std::memory_order_relaxed);
  return note;
}

}  // namespace korv
