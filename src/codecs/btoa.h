// SPDX-License-Identifier: MIT
// btoa ("xbtoa") base-85 sections, classic and version 5.
#pragma once

#include <string_view>

#include "codecs/group_kernels.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// False when the input ends inside the data, before its "xbtoa End" line
// (a file cut short); an empty line, which ends the data too, and a skip
// request are no such end.
bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host);
void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host);

// The same with the vector kernels limited to `level` (every level gives the
// same bytes; tests run each one).
bool DecodeBtoa(TextInput& input, Output& output, bool version5, CodecHost& host,
                KernelLevel level);
void EncodeBtoa(BinaryInput& input, Output& output, std::string_view name, CodecHost& host,
                KernelLevel level);

}  // namespace korv
