// SPDX-License-Identifier: MIT
// One header parser per format, read by the scanner: given a line that
// starts as the format's row says (FormatRow::sectionStart), it reads what
// the line says about the section and leaves the input at the section's
// data. Adding a format adds its parser to the table in section_headers.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codecs/code_format.h"
#include "codecs/decode_tables.h"
#include "decode/decode_context.h"
#include "platform/text_input.h"

namespace korv {

// What a header parser is handed. The input is at the line after `line`.
struct HeaderCall {
  DecodeContext& ctx;
  TextInput& input;
  std::string_view line;  // the section's start line, without its line end
  CodeFormat& fmt;        // set to the format found
  SectionValues& found;   // the name and the values of the section
  bool partial;           // a message/partial header came before it
  // The name of the MIME part whose body this line opens (empty: none); it
  // names the section before the line does.
  std::string_view partName;
  std::string_view subject;  // of the message being read
};

// A section found, or nothing when the line starts none after all (prose
// that happens to start so); the scan then goes on after the line.
using HeaderParser = std::optional<SectionKind> (*)(const HeaderCall&);

// The parser for lines that start a section of `format` (for MIME, the
// "begin-base64" line; its parts' headers are read by the scanner). Rows
// that share a section start (UU and XX) share a parser, which tells them
// apart.
HeaderParser HeaderParserOf(CodeFormat format);

// The file name stored at the start of BinHex data, from the text of the first
// data line (without its colons); empty when there is none.
std::string DecodeBinHexName(std::string_view text, const DecodeTable& binhexTable);

}  // namespace korv
