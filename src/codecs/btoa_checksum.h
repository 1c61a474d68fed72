// SPDX-License-Identifier: MIT
// The three check values of a btoa end line over the bytes encoded: their
// exclusive or, the sum of each byte plus one, and the rotating sum (rotate
// left by one bit, add the byte), all modulo 2^32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/kernel_level.h"

namespace korv {

struct BtoaChecksum {
  uint32_t e = 0;
  uint32_t s = 0;
  uint32_t r = 0;

  // Takes in data[0, n) as if byte by byte; `level` picks the kernel (never
  // one this CPU cannot run). Every level gives the same values.
  void Add(const uint8_t* data, std::size_t n, KernelLevel level = BestKernelLevel());
  // The same, one byte at a time: the definition the others keep to.
  void AddSerial(const uint8_t* data, std::size_t n);
};

}  // namespace korv
