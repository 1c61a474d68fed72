// SPDX-License-Identifier: MIT
// CRC-32 as zlib, PNG and yEnc compute it (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace korv {

// Continues `crc` (0 to start) over bytes[0, n).
uint32_t Crc32(uint32_t crc, const void* bytes, std::size_t n);

}  // namespace korv
