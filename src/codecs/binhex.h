// SPDX-License-Identifier: MIT
// BinHex 4.0: CRC, run-length layer, decoder (data fork) and encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/binhex_crc.h"
#include "codecs/decode_tables.h"
#include "codecs/group_kernels.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// CRC-16 with polynomial 0x1021, no reflection, no final XOR, continued from
// `crc` over `count` more bytes.
uint16_t BinHexCrc(uint16_t crc, const uint8_t* bytes, std::size_t count);

// One token of the run-length layer (marker byte 0x90): `byte` yielded
// `count` times in all, 0 meaning once; `next` is the position after it.
struct RleToken {
  uint8_t byte = 0;
  uint32_t count = 0;
  std::size_t next = 0;
};

// Reads the token at `position` (< `length`) of `stream`. When the bytes that
// decide it are not all at hand and `more` is set (the stream goes on past
// `length`), returns false and the caller supplies more bytes first. With
// `more` clear the stream ends at `length`: a run marker whose count is cut
// off is dropped.
bool NextRleToken(const uint8_t* stream, std::size_t length, std::size_t position, bool more,
                  RleToken& token);

// Compresses one block of `count` bytes into `out`, which must hold
// 2 * `count` bytes; returns the number written. Runs of 3 to 255 equal bytes
// become byte 0x90 length, 0x90 itself is written 0x90 0x00.
// Below the SSE2 level every byte is looked at one by one (the reference
// form); from it up a vector search copies the bytes that start no run.
std::size_t BinHexRleCompress(const uint8_t* block, std::size_t count, uint8_t* out,
                              KernelLevel level = BestKernelLevel());

// The decoder's kernel level and CRC; the defaults are the best this CPU
// runs, tests pass their own to run each.
struct BinHexTuning {
  static constexpr std::size_t kLargeOutput = 256 * 1024;
  KernelLevel level = BestKernelLevel();
  CrcLevel crc = BestCrcLevel();
  // Texts of this many bytes and more are decoded kLargeOutput bytes at a
  // time, shorter ones 16 KB at a time.
  uint64_t largeFrom = 4 * kLargeOutput;
};

// False when the text ends before the data fork and its CRC are all there
// (a file cut short); a skip request is no such end. A data fork whose CRC
// does not match is said in a warning and sets `crcFailed` (when given).
bool DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);
bool DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                  const BinHexTuning& tuning, bool* crcFailed = nullptr);
void EncodeBinHex(BinaryInput& input, Output& output, std::string_view name, CodecHost& host);

}  // namespace korv
