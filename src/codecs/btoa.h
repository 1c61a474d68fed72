// SPDX-License-Identifier: MIT
// btoa ("xbtoa") base-85 sections, classic and version 5.
#pragma once

#include <cstdint>
#include <string_view>

#include "codecs/btoa_checksum.h"
#include "codecs/kernel_level.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// What one part of a file carries over to the next when the file is joined
// from several: the check values of the bytes decoded so far and the
// characters of a group that the end of a part cut. A file in one piece
// starts from a fresh one.
struct BtoaState {
  BtoaChecksum sum;
  char carry[4] = {};
  uint8_t carryLength = 0;
  // The text may end where the next part takes over: an unfinished group
  // waits in `carry` rather than being decoded short.
  bool partOfJoin = false;
};

// How a section's data ended.
enum class BtoaEnd : uint8_t {
  Checked,    // at its end line, whose count and check values fit the bytes
  Mismatch,   // at its end line, which does not fit them (a warning said so)
  NoEndLine,  // the input or an empty line ended the data: nothing to check it by
  Stopped,    // a skip request
};

// Decodes from the first data line on. The end line's count N removes the
// padding of the last group; it counts from the start of the output, which
// for a joined file holds the parts before. The count and the three check
// values are compared with the whole output (the bytes before included,
// through `state`); a mismatch is said in a warning.
BtoaEnd DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host,
                   BtoaState& state, KernelLevel level = BestKernelLevel());

// Whether an end line ("xbtoa End N %lu %lx E %lx S %lx R %lx") fits the
// output of `length` bytes (before its count cut the padding) whose check
// values are `sum`; a warning says what does not.
bool BtoaEndLineFits(std::string_view line, uint64_t length, const BtoaChecksum& sum,
                     CodecHost& host);

// The same for a file in one piece. False when the data ends before its
// "xbtoa End" line (a file cut short, or an empty line); a skip request is
// no such end.
bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host);
void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host);

// The same with the vector kernels limited to `level` (every level gives the
// same bytes; tests run each one).
bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host,
                KernelLevel level);
void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host,
                KernelLevel level);

}  // namespace korv
