// SPDX-License-Identifier: MIT
// Mailboxes: many messages in one file, each starting with a "From " line
// (a body line that starts so is written ">From "). A part whose closing
// boundary is missing must not run on into the next message.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/text_input.h"

namespace korv {

inline constexpr uint64_t kNoMessageStart = UINT64_MAX;

// Whether the file starts with a "From " line, as a mailbox does.
bool IsMailbox(ByteSource& file);

// How the decoder of a MIME part's body finds its end by itself.
struct PartBodyEnd {
  std::string_view boundary;     // its "--BOUNDARY" line (and "--BOUNDARY--"); empty: none
  bool atBlankOrDashes = false;  // Base64: a blank line or any line starting "--"
};

// Where the body that starts at the input's position ends at the latest: the
// start of the next message (its "From " line, or the empty line the mailbox
// put before it), or kNoMessageStart when the decoder's own end or the end
// of the input comes first. The input is left where it was.
uint64_t NextMessageStart(TextInput& input, const PartBodyEnd& end);

}  // namespace korv
