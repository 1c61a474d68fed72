// SPDX-License-Identifier: MIT
// The header scanner: finds the next encoded section of an input file by its
// header keywords, reports its format, name and message/partial values, and
// leaves the input at the section's first data line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/code_format.h"
#include "decode/decode_context.h"
#include "platform/text_input.h"

namespace korv {

// Finds the next section on *ctx.input. Fills ctx.section, ctx.section.format and
// ctx.btoaVersion5 and counts the scan in ctx.scanCount. Shows
// "Scanning File Header: " + ctx.inputTitle and sets the bar to 0. In Manual mode
// the first scan of a file asks ctx.lineSelect (null: treated as Cancel).
[[nodiscard]] SectionKind FindNextSection(DecodeContext& ctx);

// The keyword scan on `input` from its current position. `fmt` is changed only
// when a header implies a format; the fields of `found` are set only when found.
// A MIME part is named only by its own header block; a section without any
// name gets a made-up one (found.nameGenerated).
// Reads ctx.run.skipRequested, pumps ctx.host, sets ctx.btoaVersion5.
[[nodiscard]] SectionKind ScanHeader(DecodeContext& ctx, TextInput& input, CodeFormat& fmt,
                                     SectionValues& found);

// Reads the id, number and total of a message/partial header starting with
// `line`, reading further lines into `line` as needed. True when complete.
bool ReadPartialParams(TextInput& input, std::string& line, SectionValues& found);

// Moves past the rest of a MIME header block and the blank lines after it.
void SkipPartHeader(TextInput& input);

}  // namespace korv
