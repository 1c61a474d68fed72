// SPDX-License-Identifier: MIT
// yEnc sections: the keyword lines, the body decoder with its size and CRC-32
// checks, and the single-part encoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/kernel_level.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// "=ybegin [part=N] [total=T] line=L size=S name=NAME"; part and total are 0
// when absent (a single-part file).
struct YencBegin {
  uint32_t part = 0;
  uint32_t total = 0;
  uint32_t line = 0;
  uint64_t size = 0;
  bool hasSize = false;
  std::string name;  // everything after "name=", trailing blanks removed
};

// "=ypart begin=B end=E": the part's bytes are B..E of the file, counted from 1.
struct YencPart {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// "=yend size=S [part=N] [pcrc32=P] [crc32=C]".
struct YencEnd {
  uint64_t size = 0;
  uint32_t part = 0;
  uint32_t pcrc32 = 0;
  uint32_t crc32 = 0;
  bool hasSize = false;
  bool hasPcrc32 = false;
  bool hasCrc32 = false;
};

// True when the line starts with "=ybegin " and names a file.
bool ParseYencBegin(std::string_view line, YencBegin& out);
bool ParseYencPart(std::string_view line, YencPart& out);
bool ParseYencEnd(std::string_view line, YencEnd& out);

struct YencBody {
  uint64_t bytes = 0;  // bytes written
  uint32_t crc = 0;    // CRC-32 of those bytes
  bool endFound = false;
  YencEnd end;
  bool partFound = false;  // a "=ypart" line opened the body
  YencPart part;
  // A size or CRC-32 the keyword lines give did not match the data (said).
  bool damaged = false;
};

// Decodes from the line after "=ybegin" (a "=ypart" line there is read and
// passed over) to the "=yend" line, which is consumed. A new "=ybegin" line
// before it ends the body and is left unread, as are the end of the input and
// a skip request. Bytes are (c - 42) mod 256, "=" escapes the next character
// (64 more off), CR and LF are not data, and a line starting ".." loses one
// dot (news servers double it). `level` picks the vector kernel for the
// runs of plain characters (tests run each one); all give the same bytes.
YencBody DecodeYencBody(TextInput& input, Output& output, CodecHost& host,
                        KernelLevel level = BestKernelLevel());

// A whole section, from its "=ybegin" line when the input is at one (else
// from the first data line, with `begin` as the line the caller read, when
// given) to "=yend". A size or CRC-32 that does not match the keyword lines
// (a file in one piece: the sizes of both) is reported with the part it
// concerns, and the bytes are kept: a damaged part is still worth more than
// none. With `wholeFile` the section is written as a file of its own even
// where its lines name a part (part 1 of 1, say): its bytes must then be the
// size and CRC-32 of the whole file. Returns what the body decoder found.
YencBody DecodeYenc(TextInput& input, Output& output, CodecHost& host,
                    KernelLevel level = BestKernelLevel(), const YencBegin* begin = nullptr,
                    bool wholeFile = false);

// Writes "=ybegin line=128 size=N name=NAME", the data lines and
// "=yend size=N crc32=XXXXXXXX", with CR LF line ends.
// `level` picks the vector kernel for the middles of lines; all give the
// same text.
void EncodeYenc(BinaryInput& input, Output& output, std::string_view name, CodecHost& host,
                KernelLevel level = BestKernelLevel());

// The line length the encoder writes.
inline constexpr uint32_t kYencLineLength = 128;

}  // namespace korv
