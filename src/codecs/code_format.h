// SPDX-License-Identifier: MIT
// The code formats. The values are the INI's "CodeForm" numbers and the
// order of the CodeFormat menu; the format table (format_table.h) says
// everything else about each one.
#pragma once

#include <cstdint>

namespace korv {

enum class CodeFormat : int32_t { MIME = 0, UU = 1, XX = 2, BtoA = 3, BinHex = 4, Yenc = 5 };

inline constexpr int kCodeFormatCount = 6;

inline bool IsValidCodeFormat(long v) { return v >= 0 && v < kCodeFormatCount; }

}  // namespace korv
