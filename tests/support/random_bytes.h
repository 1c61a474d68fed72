// SPDX-License-Identifier: MIT
// Deterministic test data covering every byte value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv::test {

// `n` bytes from a generator seeded with `seed`: the same seed gives the same bytes.
std::string RandomBytes(std::size_t n, uint32_t seed);

}  // namespace korv::test
