// SPDX-License-Identifier: MIT
// The vector steps of the BinHex decoder: the 6-bit layer over a long run of
// characters, and the search for the run-length marker that copies the plain
// bytes before it. Each gives the same bytes at every level; tests run each
// level, the decoder takes the best this CPU runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/decode_tables.h"
#include "codecs/group_kernels.h"

namespace korv {

class SixBitKernel {
 public:
  // The kernel of `level` for `table`, or a lower one when this CPU cannot
  // run it or the table does not suit it.
  SixBitKernel(const DecodeTable& table, KernelLevel level);

  KernelLevel Level() const { return level_; }

  // Turns `chars` characters (a multiple of 4, no line feed among them)
  // into chars / 4 * 3 bytes at dst, with up to kKernelSlack bytes of
  // scratch after them.
  void Decode(const char* src, std::size_t chars, uint8_t* dst) const;

 private:
  const DecodeTable& table_;
  GroupKernel groups_;  // below the AVX2 level
  TableRows rows_;
  KernelLevel level_;
};

// Copies bytes from src to dst up to the first 0x90 or `count`, whichever
// comes first, and returns how many; dst may get scratch anywhere below
// dst + count.
using MarkerCopyFn = std::size_t (*)(const uint8_t* src, std::size_t count, uint8_t* dst);

// The copy of `level`, or a lower one when this CPU cannot run it.
MarkerCopyFn MarkerCopyFor(KernelLevel level);

// The encoder's search for what its run-length layer must look at: copies
// bytes from src to dst up to the first that is 0x90 or the same as the byte
// after it (the last of the `count` bytes is compared with none), or
// `count`, and returns how many; dst may get scratch anywhere below
// dst + count.
using RunCopyFn = std::size_t (*)(const uint8_t* src, std::size_t count, uint8_t* dst);

// The copy of `level`, or a lower one when this CPU cannot run it.
RunCopyFn RunCopyFor(KernelLevel level);

}  // namespace korv
