// SPDX-License-Identifier: MIT
// Detection by contents: sorts the characters of a section's data into the
// classes of the five alphabets and names the one format that fits them all.
#pragma once

#include "codecs/code_format.h"
#include "decode/decode_context.h"
#include "platform/text_input.h"

namespace korv {

// `input` is at the section's first data line; it is there again afterwards.
// `format` comes in as the format the section's header implies, which says
// where the data ends. True with `format` set when the data points to exactly
// one format. A "y" in btoa-looking data sets ctx.btoaVersion5. Pumps ctx.host
// after each line. White space is passed over, as the decoders do.
[[nodiscard]] bool DetectFromContents(DecodeContext& ctx, TextInput& input, CodeFormat& format);

}  // namespace korv
