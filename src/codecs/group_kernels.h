// SPDX-License-Identifier: MIT
// Line kernels of the fast decoders: the groups of one data line turned into
// bytes 16 or 32 characters at a time. The scalar kernel is the reference; the
// vector ones give the same bytes for every table that splits into a few runs
// of consecutive values (the Base64, UU and XX tables all do) or, failing
// that, whose characters are all printable ASCII (BinHex).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/decode_tables.h"
#include "codecs/kernel_level.h"

namespace korv {

// A decode table as runs: the bytes lo .. lo + span map to the values
// base .. base + span, every byte outside the runs maps to 0.
struct TableRuns {
  static constexpr int kMax = 6;
  int count = 0;
  uint8_t lo[kMax] = {};
  uint8_t span[kMax] = {};
  uint8_t base[kMax] = {};
};

// A decode table by the high nibble of its bytes, for tables with too many
// runs whose characters all lie in 0x20 .. 0x7F: the value of byte b is
// row[(b >> 4) - 2][b & 15].
struct TableRows {
  static constexpr int kFirst = 2;
  static constexpr int kCount = 6;
  uint8_t row[kCount][16] = {};
};

// False when some byte outside 0x20 .. 0x7F has a value, or a value is not
// below 64.
bool SplitIntoRows(const DecodeTable& table, TableRows& rows);

// False when the table needs more than kMax runs.
bool SplitIntoRuns(const DecodeTable& table, TableRuns& runs);

// A kernel may write this many bytes beyond the bytes of the line.
inline constexpr std::size_t kKernelSlack = 32;

class GroupKernel {
 public:
  // The kernel of `level` for `table`, or a lower one when this CPU cannot run
  // it or the table does not split into runs (below SSSE3: the scalar one).
  GroupKernel(const DecodeTable& table, KernelLevel level);

  KernelLevel Level() const { return level_; }

  // Decodes `chars` characters (a multiple of 4) into chars / 4 * 3 bytes at
  // dst, with up to kKernelSlack bytes of scratch after them. False when a
  // line feed is among the characters: the line was not what it seemed, and
  // dst holds nothing of use.
  bool DecodeLine(const char* src, std::size_t chars, uint8_t* dst) const {
    return line_(*this, src, chars, dst);
  }
  // As DecodeLine, but also false when a character at or below the blank
  // (white space, a control character) is among them; it may be false for
  // other characters outside the alphabet too. A true answer vouches that
  // the line held only characters that are data. For the Base64 table it is
  // false for every character outside the alphabet ("=" too), at no extra
  // cost for its vector kernels, which check the alphabet anyway.
  bool DecodeCleanLine(const char* src, std::size_t chars, uint8_t* dst) const {
    return clean_(*this, src, chars, dst);
  }

  using LineFn = bool (*)(const GroupKernel&, const char*, std::size_t, uint8_t*);

  const DecodeTable& table;
  TableRuns runs;
  TableRows rows;  // filled only when the runs do not fit

 private:
  KernelLevel level_ = KernelLevel::Scalar;
  LineFn line_;
  LineFn clean_;
};

}  // namespace korv
