// SPDX-License-Identifier: MIT
// Enumerations shared by the settings, both operations, the scanner and the dialogs
// (the code formats have theirs in codecs/code_format.h).
#pragma once

#include <cstdint>

namespace korv {

enum class DetectMode : uint8_t { ByHeader = 0, ByContents = 1, Manual = 2 };

enum class JoinMode : uint8_t { AutoJoin = 0, NoJoin = 1, JoinAll = 2 };

// 1 = all files into one output ("Save All to One File"), 0 = one output per input.
enum class EncodeMode : int32_t { Individually = 0, OneFile = 1 };

}  // namespace korv
