// SPDX-License-Identifier: MIT
// The BinHex name reader on any first data line: no crash, no read beyond its
// 256 bytes, and a name that is at most 255 bytes and holds no NUL.
#include <cstdlib>
#include <string>

#include "decode/section_headers.h"
#include "fuzz_host.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  std::string name = DecodeBinHexName(text, FuzzTables().binhex);
  if (name.size() > 255 || name.find('\0') != std::string::npos) std::abort();
  // Only the first 256 decoded bytes (342 characters) count.
  if (text.size() > 400 && DecodeBinHexName(text.substr(0, 344), FuzzTables().binhex) != name)
    std::abort();
  return 0;
}
