// SPDX-License-Identifier: MIT
// The fast Base64, UU and XX decoders: chunks of 150 lines, no per-line work.
#pragma once

#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

void DecodeBase64Fast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);
// The same; true, as for DecodeBase64EndedByText, when a line of text ended the data.
bool DecodeBase64FastEndedByText(TextInput& input, Output& output, const DecodeTable& table,
                                 CodecHost& host);
void DecodeUuXxFast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);

}  // namespace korv
