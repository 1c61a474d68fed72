// SPDX-License-Identifier: MIT
// Quoted-printable bodies (attachments sent with that transfer encoding).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "codecs/kernel_level.h"
#include "host/codec_host.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// Decodes from the first body line up to the line "--BOUNDARY" or
// "--BOUNDARY--" (consumed; white space may follow it), the end of the
// input or a skip request. With an empty boundary only the end of the input
// ends the body. "=XX" (either case) is a byte; "=" at the end of a line
// (white space may follow it) joins the line to the next; white space at the
// end of a line was added in transport and is dropped; any other "=" is kept
// as it stands. A hard line end (CR LF or LF in the input) is written as LF,
// the text's own line end, as mail readers save a text; the one before the
// boundary belongs to the boundary.
//
// `end` says what the end of the input stands for: the end of the body, whose
// last line end is data, or the place of a boundary that never came (a part
// of a multipart body whose closing boundary is missing), where the line end
// before it is the boundary's as it would be before one that came.
// A line of any of the `enclosing` boundaries (of the bodies around the
// part's own) ends the body too, and is consumed like its own.
enum class QpInputEnd { BodyEnd, MissingBoundary };
void DecodeQuotedPrintable(TextInput& input, Output& output, std::string_view boundary,
                           CodecHost& host, QpInputEnd end = QpInputEnd::BodyEnd,
                           std::span<const std::string> enclosing = {});
// The same with the kernels of `level` (the tests compare the levels).
void DecodeQuotedPrintableAt(KernelLevel level, TextInput& input, Output& output,
                             std::string_view boundary, CodecHost& host, QpInputEnd end,
                             std::span<const std::string> enclosing);

}  // namespace korv
