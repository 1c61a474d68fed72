// MIME Base64 bodies: the standard line decoder and the encoder.
#pragma once

#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// Decodes one Base64 body from the first data line up to a blank line, a "--"
// line (consumed), the end of the input or a skip request.
void DecodeBase64(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);

// Writes the body: 76-character lines with CR LF, then one empty line.
void EncodeBase64(BinaryInput& input, Output& output, CodecHost& host);

}  // namespace korv
