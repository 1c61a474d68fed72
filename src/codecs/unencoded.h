// SPDX-License-Identifier: MIT
// Bodies sent without a transfer encoding (7bit, 8bit, binary, or none
// said), as mailers send text files, patches, cards and signatures: the
// bytes of the body are the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/codec_host.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// How the body's line ends are written: 7bit and 8bit bodies are lines of
// text whose line end, CR LF on the wire, is a line feed here; a binary
// body is bytes, kept as they stand.
enum class BodyLineEnds : uint8_t { LineFeed, AsTheyStand };

// Copies the body from its first line up to the line "--BOUNDARY" or
// "--BOUNDARY--" of `boundary` or of any of `enclosing` (the bodies around
// the part's own), the end of the input or a skip request. The boundary
// line is left unread, for the scan to meet. Every byte is kept as it
// stands, line ends as `lineEnds` says, except the line end before the
// boundary line, which belongs to it. True when a boundary line ended the body. With an
// empty `boundary` (the body of a message of one part) the end of the input
// ends the body, and its last line end is data; otherwise a body that runs
// into the end of the input lacks its boundary, and the line end held back
// for it is left out.
bool CopyUnencodedBody(TextInput& input, Output& output, std::string_view boundary,
                       BodyLineEnds lineEnds, CodecHost& host,
                       std::span<const std::string> enclosing = {});

}  // namespace korv
