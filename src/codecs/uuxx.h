// SPDX-License-Identifier: MIT
// UUencode and XXencode sections: one decoder and one encoder for both alphabets.
#pragma once

#include <string_view>

#include "codecs/code_format.h"
#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// Decodes from the line after "begin" up to the end line (table: uu or xx).
void DecodeUuXx(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);

// Writes "begin 644 name", the data lines and the end lines, with CR LF.
// format is CodeFormat::UU or CodeFormat::XX.
void EncodeUuXx(BinaryInput& input, Output& output, std::string_view name, CodeFormat format,
                CodecHost& host);

}  // namespace korv
