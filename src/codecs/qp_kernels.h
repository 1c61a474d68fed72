// SPDX-License-Identifier: MIT
// The vector step of the quoted-printable decoder: the plain characters of a
// piece of a line copied as they are found, and the "=XX" escapes between
// them decoded, up to the first "=" that is not a whole escape. Every level
// gives the same bytes; tests run each level, the decoder takes the best this
// CPU runs.
#pragma once

#include <cstddef>

#include "codecs/kernel_level.h"

namespace korv {

// A step may write this many bytes past the n it may write (below).
inline constexpr std::size_t kQpSlack = 32;

// Decodes the `n` characters at `src` into `dst`: each "=" followed by two
// hex digits (either case) is the byte they spell, every other character is
// itself. Stops at the first "=" not followed by two hex digits within the n
// characters and returns its offset (the "=" not taken), or returns n.
// `made` is set to the bytes written. Reads nothing outside
// src[0, n + over): the `over` bytes after the characters may be read but
// are no part of them. dst may get scratch anywhere below dst + n + kQpSlack.
using QpRunsFn = std::size_t (*)(const char* src, std::size_t n, std::size_t over, char* dst,
                                 std::size_t& made);

// The step of `level`, or of a lower one when this CPU cannot run it.
QpRunsFn QpRunsFor(KernelLevel level);

}  // namespace korv
