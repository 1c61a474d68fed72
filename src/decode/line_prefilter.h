// SPDX-License-Identifier: MIT
// The scan's prefilter: tells, from its characters alone, which lines outside
// a header block the scan can pass over (those that start with no keyword and
// are neither a boundary nor a header field), and passes over them where they
// lie in the input's buffer. It looks at 64 characters at a time and only at
// the lines that may matter one by one, so text with nothing to decode goes
// by at nearly the speed of reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codecs/code_format.h"
#include "codecs/format_table.h"
#include "codecs/group_kernels.h"
#include "host/codec_host.h"
#include "platform/text_input.h"

namespace korv {

// A keyword the scan looks for at the start of a line outside a MIME header
// block, and whether it is compared in any case: each format row's section
// start (`row`; UU and XX share theirs, and the first of the two stands for
// both), the mailbox's "From " and the part line of a file split into
// numbered pieces (neither has a row).
struct SectionKey {
  std::string_view text;
  bool anyCase;
  const FormatRow* row;
};

// "_=_ Part 002 of 004 of file NAME": what uuenview writes at the top of
// each piece when it splits a file into numbered files.
inline constexpr std::string_view kPartLineKey = "_=_ Part ";

class LinePrefilter {
 public:
  static constexpr std::size_t kMaxKeys = kCodeFormatCount + 2;

  explicit LinePrefilter(KernelLevel level = BestKernelLevel());

  // The keyword the line starts with; null when none.
  const SectionKey* KeyOf(const char* chars, std::size_t len) const;
  // Whether the scan can pass over the line (without its line end).
  bool Skips(const char* chars, std::size_t len) const;

  // Moves `input` past whole lines the scan can pass over, where they lie in
  // its buffer, copying nothing; before each line it stops there when
  // host.SkipRequested(), after each it pumps host. Stops at the start of
  // the first line it keeps, of one that does not fit the buffer, or of a
  // last line without a line end, and returns false; returns true after a
  // buffer's worth of lines (call again: between calls the caller may look
  // at the clock or the user).
  // `state` keeps the masks made for the text for the next call, which
  // starts where this one stopped: one per scan of one input.
  struct PassState;
  bool PassOver(TextInput& input, CodecHost& host, PassState& state) const;

  // The character classes of 64 characters, a bit each (bit i: character i).
  struct BlockMasks {
    uint64_t lf;     // line feeds
    uint64_t name;   // characters of a field name
    uint64_t blank;  // blanks and tabs
    uint64_t colon;
    uint64_t first;  // its two characters may start a keyword or a boundary
  };
  // The tables the vector kernels look a line's first two characters up
  // in: per character, a bit for each keyword it may be of (a boundary's
  // "--" too), from its low nibble and from its high one; a character may be
  // of the keywords set in both. Keyword i has bit i % 8, so with more than
  // eight a few more lines pass than need to, never fewer.
  struct FirstNibbles {
    alignas(16) uint8_t lo0[16];
    alignas(16) uint8_t hi0[16];
    alignas(16) uint8_t lo1[16];
    alignas(16) uint8_t hi1[16];
  };

 public:
  static constexpr std::size_t kWindowBlocks = 64;
  struct PassState {
    uint64_t start = 0;     // the input offset of masks[0]
    std::size_t count = 0;  // the blocks made
    uint64_t carry = 0;     // 1 when `start` is the start of a line
    BlockMasks masks[kWindowBlocks];
  };

 private:
  bool StartsWithKey(const unsigned char* s, std::size_t len, const SectionKey& key) const;
  void Build(const char* p, std::size_t blocks, BlockMasks* out) const;
  void BuildPart(const char* p, std::size_t n, BlockMasks& out) const;

  KernelLevel level_;
  SectionKey keys_[kMaxKeys] = {};
  std::size_t keyCount_ = 0;
  unsigned char lower_[256];
  bool nameChar_[256];
  uint8_t first_[256] = {};  // a bit per key that starts with the character
  // For the scalar kernel: the classes of each character (as in BlockMasks),
  // and the keywords whose first and second characters it may be.
  uint8_t classes_[256] = {};
  uint8_t firstOf_[256] = {};
  uint8_t secondOf_[256] = {};
  FirstNibbles nibbles_ = {};
};

}  // namespace korv
