// SPDX-License-Identifier: MIT
// What a TNEF container would unpack to, for a list of a decode's outputs.
#pragma once

#include <string>
#include <vector>

#include "decode/decode_context.h"
#include "platform/byte_source.h"

namespace korv {

// The names the files of the TNEF stream in `source` would be saved under.
std::vector<std::string> TnefNames(ByteSource& source);

// The section just found, when it is a TNEF container: decoded (Base64 or
// UU) to read the names of the files it holds, the input left after it.
// Empty for any other section.
std::vector<std::string> TnefNamesOfSection(DecodeContext& ctx);

}  // namespace korv
