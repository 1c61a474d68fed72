// SPDX-License-Identifier: MIT
// The encoders' 6-bit step: groups of three bytes to four characters of an
// alphabet, 16 or 32 characters at a time. The vector kernels split the bits
// by shuffles and multiplies and turn each value into its character without
// a table in memory: Base64 by the offset of its value's range, the other
// alphabets by four 16-entry shuffles. Every level gives the same text as
// the scalar EncodeGroups; tests run each level, the encoders take the best
// this CPU runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/kernel_level.h"

namespace korv {

// An encode kernel may read this many bytes past the groups it encodes and
// write this many characters past the text it returns.
inline constexpr std::size_t kEncodeSlack = 32;

class SixBitEncoder {
 public:
  // The kernel of `level` for `alphabet` (64 characters), or a lower one
  // when this CPU cannot run it (below SSSE3: the scalar one).
  SixBitEncoder(const char* alphabet, KernelLevel level);

  KernelLevel Level() const { return level_; }

  // Writes the 4 * groups characters of `groups` groups at src to dst and
  // returns their end. See kEncodeSlack.
  char* Encode(const uint8_t* src, std::size_t groups, char* dst) const {
    return encode_(*this, src, groups, dst);
  }

  using EncodeFn = char* (*)(const SixBitEncoder&, const uint8_t*, std::size_t, char*);

  const char* alphabet;
  // The alphabet by the two high bits of a value, each row the characters
  // of the 16 values under them.
  uint8_t rows[4][16] = {};

 private:
  KernelLevel level_ = KernelLevel::Scalar;
  EncodeFn encode_;
};

}  // namespace korv
