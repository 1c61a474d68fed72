// SPDX-License-Identifier: MIT
// Reference yEnc codecs for the differential fuzzer: the plain decoder of a
// body and the plain encoder, to which the vector kernels must give the same
// result.
#pragma once

#include <string_view>

#include "codecs/yenc.h"

namespace korv {

YencBody DecodeYencBodyReference(TextInput& input, Output& output, CodecHost& host);
void EncodeYencReference(BinaryInput& input, Output& output, std::string_view name,
                         CodecHost& host);

}  // namespace korv
