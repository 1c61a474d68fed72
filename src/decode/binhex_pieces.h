// SPDX-License-Identifier: MIT
// A BinHex file posted in several articles ("name.hqx (2/5)"): the first
// article has the opening line and the start of the data, the later ones
// only more data lines, the last one the closing colon. The BinHex decoder
// reads one text, so the pieces' data lines are handed to it as one: each
// read where it lies, in its own file, in part order, with the article
// headers and the cut lines between them left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/codec_host.h"
#include "platform/byte_source.h"
#include "platform/text_input.h"

namespace korv {

// After a later article's header: passes over blank lines and cut lines
// ("---", "--- part 2 of 5 ---") and leaves the input at the first full
// BinHex data line, or at the closing line; false (input unmoved) when
// neither follows.
bool FindBinHexPieceData(TextInput& input);

// Where the BinHex data lines from the input's position end: at the first
// line that is not one (a blank line, a cut line, a signature), or after the
// line with the closing colon. The input stays where it is.
uint64_t BinHexPieceEnd(TextInput& input, CodecHost& host);

// One piece's data: bytes [begin, end) of the file at `path`.
struct TextPiece {
  std::string path;
  uint64_t begin = 0;
  uint64_t end = 0;
};

// The pieces read one after another as one source. A piece in `own`'s file
// (the input being read) is read through it; another file is opened when
// its piece is first read, one at a time.
class PieceChain : public ByteSource {
 public:
  PieceChain(std::vector<TextPiece> pieces, ByteSource* own, std::string ownPath);
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return size_; }
  FileCause Cause() const override { return cause_; }

 private:
  ByteSource* SourceOf(std::size_t piece);

  std::vector<TextPiece> pieces_;
  std::vector<uint64_t> starts_;  // each piece's offset in the chain
  uint64_t size_ = 0;
  ByteSource* own_;
  std::string ownPath_;
  std::unique_ptr<ByteSource> open_;
  std::size_t openPiece_ = static_cast<std::size_t>(-1);
  FileCause cause_ = FileCause::None;
};

}  // namespace korv
