// SPDX-License-Identifier: MIT
// The pseudo-random generator: values 0..32767, seeded once (from the time
// when the document is made). Tests seed it themselves.
#pragma once

#include <cstdint>

namespace korv {

class Random {
 public:
  explicit Random(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  // 0..32767
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

}  // namespace korv
