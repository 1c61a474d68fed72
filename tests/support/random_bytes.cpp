// SPDX-License-Identifier: MIT
#include "support/random_bytes.h"

#include <random>

namespace korv::test {

// Takes the low byte of successive mt19937 outputs, a sequence the C++ standard fixes per seed.
std::string RandomBytes(std::size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

}  // namespace korv::test
