// SPDX-License-Identifier: MIT
// The chunk size and the line kernel of the fast decoders. The decoders of
// fast_decoders.h use the defaults; tests pass their own to put chunk edges
// anywhere and to run every kernel.
#pragma once

#include <cstddef>

#include "codecs/decode_tables.h"
#include "codecs/group_kernels.h"
#include "host/codec_host.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

struct FastTuning {
  static constexpr std::size_t kDefaultChunk = 256 * 1024;
  // Bytes read per chunk; raised to the smallest size that works (a little
  // more than the longest line taken).
  std::size_t chunkSize = kDefaultChunk;
  KernelLevel level = BestKernelLevel();
};

void DecodeBase64Fast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                      const FastTuning& tuning);
bool DecodeBase64FastEndedByText(TextInput& input, Output& output, const DecodeTable& table,
                                 CodecHost& host, const FastTuning& tuning);
void DecodeUuXxFast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                    const FastTuning& tuning);

}  // namespace korv
