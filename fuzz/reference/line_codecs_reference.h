// SPDX-License-Identifier: MIT
// Reference codecs for the differential fuzzer: the plain versions of the
// btoa and BinHex codecs and of the Base64 and UU/XX line decoders, to which
// the faster ones must give the same result.
#pragma once

#include <string_view>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/uuxx.h"

namespace korv {

void DecodeBtoaReference(TextInput& input, Output& output, bool version5, CodecHost& host);
void EncodeBtoaReference(BinaryInput& input, Output& output, std::string_view name,
                         CodecHost& host);
void DecodeBinHexReference(TextInput& input, Output& output, const DecodeTable& table,
                           CodecHost& host);
void DecodeBase64Reference(TextInput& input, Output& output, const DecodeTable& table,
                           CodecHost& host);
void DecodeUuXxReference(TextInput& input, Output& output, const DecodeTable& table,
                         CodecHost& host);

}  // namespace korv
