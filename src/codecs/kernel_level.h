// SPDX-License-Identifier: MIT
// The one place that says which vector kernels the codecs run. The CPU is
// asked once per process; the front end may then lower the level (the
// KORV32_KERNEL environment variable, read by the launcher) before any
// decoding starts. Every codec with kernels takes the best one it has at or
// below BestKernelLevel(), and never one above CpuKernelLevel().
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv {

// Each level is the instruction set its kernels need: a codec without a
// kernel of its own at a level runs its kernel of the level below (the yEnc
// and BinHex marker kernels need SSE2 alone; the group kernels of Base64,
// UU, XX and BinHex need SSSE3's byte shuffle).
enum class KernelLevel { Scalar, Sse2, Ssse3, Avx2 };

// "scalar", "sse2", "ssse3", "avx2".
const char* KernelLevelName(KernelLevel level);
// The level of one of those names, or nothing.
std::optional<KernelLevel> ParseKernelLevel(std::string_view name);

// The highest level this CPU runs.
KernelLevel CpuKernelLevel();

// The level the codecs run at: CpuKernelLevel() unless ChooseKernelLevel
// lowered it.
KernelLevel BestKernelLevel();

// Whether this CPU multiplies without carries (PCLMULQDQ), and does so on
// 256-bit registers too (VPCLMULQDQ). The CRC kernels use them at the levels
// whose registers they work on.
bool CpuHasClmul();
bool CpuHasVpclmul();

// Sets the level from a request such as KORV32_KERNEL's value (nullptr or
// empty: the CPU's best). A level above what the CPU runs is lowered to it,
// an unknown name is ignored; either way the returned text says so, in one
// line for stderr; it is empty when the request was taken as it is. Call it
// before decoding starts, from one thread.
std::string ChooseKernelLevel(const char* request);

}  // namespace korv
