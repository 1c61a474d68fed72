// SPDX-License-Identifier: MIT
// MIME Base64 bodies: the standard line decoder and the encoder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "codecs/decode_tables.h"
#include "codecs/encode_kernels.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// The output batch of the line decoders (Base64, UU and XX): 16384 bytes, or
// 193 less per failed try while at least 800. It is written out once it holds
// more than its size less 195, the most that one read of a line can add.
class DecodeBatch {
 public:
  // Gets the batch, then resets the bar and repaints. False, after the memory
  // message and with the bar untouched, when no size could be had.
  bool Start(CodecHost& host);
  // Where the next decoded bytes go; room for 195 bytes is always there.
  uint8_t* Tail() { return data_ + held_; }
  void Grow(std::size_t n) { held_ += n; }
  // Bytes decoded by this call so far, written or held.
  uint64_t Produced() const { return written_ + held_; }
  // Takes back the last n bytes (n <= Produced()), cutting the output when
  // some of them were already written.
  void Drop(Output& output, std::size_t n);
  void WriteIfFull(Output& output) {
    if (held_ > limit_) WriteOut(output);
  }
  // Writes out what is held, fills the bar and flushes the output.
  void Finish(Output& output, CodecHost& host);

 private:
  void WriteOut(Output& output);

  Buffer buffer_;
  uint8_t* data_ = nullptr;
  std::size_t limit_ = 0;
  std::size_t held_ = 0;
  uint64_t written_ = 0;
};

// The input block of the line encoders.
inline constexpr std::size_t kEncodeInBlock = 2052;
// Blocks are read and written this many at a time: a system call per block
// of 2 KB in and 2.8 KB out costs more than all the encoding.
inline constexpr std::size_t kEncodeBlocksPerIo = 32;

// The block loop of the line encoders (Base64, UU and XX). Reads up to
// `blockFill` bytes of each block of 2052 and cuts them into lines of
// `lineBytes` (blockFill is a multiple of it and of 3, so only the end of the
// input makes a short line or group); `encodeLine(bytes, k, dst)` writes one
// line's text with its CR LF and returns its end, at most `blockText`
// characters a block. The bar steps by the bytes encoded (a 35th of the input
// a step), messages are pumped after every line, and a skip request ends the
// loop with the lines made so far written. `begin()` runs once the bar is
// reset. Both blocks have kEncodeSlack bytes after them for the encode
// kernels. False, after the memory message and with nothing written, when
// the blocks could not be had.
template <class Begin, class EncodeLine>
bool EncodeLines(BinaryInput& input, Output& output, CodecHost& host, std::size_t blockFill,
                 std::size_t lineBytes, std::size_t blockText, Begin begin, EncodeLine encodeLine) {
  Buffer inBlock = host.Allocate(kEncodeInBlock * kEncodeBlocksPerIo + kEncodeSlack);
  Buffer outBlock =
      inBlock ? host.Allocate(blockText * kEncodeBlocksPerIo + kEncodeSlack) : nullptr;
  if (!inBlock || !outBlock) {
    host.ShowNoMemory();
    return false;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(inBlock.get());
  StepCounter progress(static_cast<uint32_t>(input.Length() / CodecHost::kRange));
  host.ResetProgress();
  host.Repaint();
  begin();

  bool stop = false;
  while (!stop && !host.SkipRequested()) {
    std::size_t got = input.Read(inBlock.get(), blockFill * kEncodeBlocksPerIo);
    if (got == 0 || host.SkipRequested()) break;
    char* o = outBlock.get();
    for (std::size_t at = 0; at < got && !stop; at += lineBytes) {
      std::size_t k = std::min(lineBytes, got - at);
      o = encodeLine(in + at, k, o);
      progress.Add(host, k);
      host.PumpMessages();
      stop = host.SkipRequested();
    }
    output.Write(outBlock.get(), static_cast<std::size_t>(o - outBlock.get()));
  }
  return true;
}

// Decodes one Base64 body from the first data line up to a blank line (or one
// of white space only), a "--" line (consumed), a line that is no Base64 text
// (see IsBase64Text; left unread), the end of the input or a skip request.
// White space within the lines is skipped. A blank line followed by a line
// that can only be more of the data (see IsBase64DataLine) is white space
// too: mail passed through some gateways carries such lines. Of a line
// longer than 256 characters only the first 256 face these tests.
void DecodeBase64(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);
// The same; true when a line that is no Base64 text ended the data.
bool DecodeBase64EndedByText(TextInput& input, Output& output, const DecodeTable& table,
                             CodecHost& host);

// Whether `n` characters at `s` are of the alphabet, "=" or white space: a
// line with any other character (a boundary line broken in transit,
// "XXXXXX--boundary--", text after the data) ends the data.
bool IsBase64Text(const char* s, std::size_t n);

// A line of at least 16 Base64 characters, a multiple of four, of nothing
// else but one or two closing "=" and blanks at its end, and not of letters
// alone: text of that shape after a blank line is taken as more of the data,
// not as the next thing in the file.
bool IsBase64DataLine(const char* s, std::size_t n);

// Writes the body: 76-character lines with CR LF, then one empty line.
void EncodeBase64(BinaryInput& input, Output& output, CodecHost& host);

}  // namespace korv
