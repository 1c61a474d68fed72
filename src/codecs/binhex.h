// BinHex 4.0: CRC, run-length layer, decoder (data fork) and encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

uint16_t BinHexCrc(uint16_t crc, const uint8_t* bytes, std::size_t count);

void DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host);
void EncodeBinHex(BinaryInput& input, Output& output, std::string_view name, CodecHost& host);

}  // namespace korv
