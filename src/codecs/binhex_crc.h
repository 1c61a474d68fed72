// SPDX-License-Identifier: MIT
// The CRC-16 of BinHex 4.0 (polynomial 0x1021, no reflection, no final XOR)
// in three forms: sixteen table lookups per sixteen bytes, and carry-less
// multiplication folding 64 bytes at a time (128 with 256-bit registers)
// where the CPU has it. BinHexCrc (binhex.h) takes the best one of the kernel
// level (kernel_level.h); tests call each directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korv {

enum class CrcLevel { Table, Clmul, Vpclmul };

// The best level this CPU runs, and the best one at BestKernelLevel().
CrcLevel CpuCrcLevel();
CrcLevel BestCrcLevel();

uint16_t BinHexCrcTable(uint16_t crc, const uint8_t* bytes, std::size_t count);
// Only on a CPU with carry-less multiplication (CpuCrcLevel() at least
// Clmul), and for the second with it on 256-bit registers and AVX2 (Vpclmul).
uint16_t BinHexCrcClmul(uint16_t crc, const uint8_t* bytes, std::size_t count);
uint16_t BinHexCrcVpclmul(uint16_t crc, const uint8_t* bytes, std::size_t count);

using CrcFn = uint16_t (*)(uint16_t, const uint8_t*, std::size_t);

// The CRC of `level`, or the table when this CPU cannot run it.
CrcFn CrcFor(CrcLevel level);

}  // namespace korv
