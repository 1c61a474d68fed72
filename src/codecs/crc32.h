// SPDX-License-Identifier: MIT
// CRC-32 as zlib, PNG and yEnc compute it (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace korv {

// Continues `crc` (0 to start) over bytes[0, n), with the fastest way this
// CPU has: carry-less multiplication where there is one, else tables.
uint32_t Crc32(uint32_t crc, const void* bytes, std::size_t n);

// The same by the tables alone (sixteen bytes a step), on any CPU.
uint32_t Crc32Tables(uint32_t crc, const void* bytes, std::size_t n);

// True when this CPU multiplies without carries (PCLMULQDQ) and the kernel
// level (kernel_level.h) is SSE2 or above, so that Crc32 folds sixteen bytes
// at a time with it.
bool Crc32HasClmul();

}  // namespace korv
