// SPDX-License-Identifier: MIT
// The AppleSingle reader on arbitrary bytes: no crash, and the forks it
// writes together are never larger than the file (with the AppleDouble
// header and table), whatever its entry table declares.
#include <cstdlib>
#include <string>

#include "decode/applesingle.h"
#include "platform/byte_source.h"
#include "platform/output.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(std::string(reinterpret_cast<const char*>(data), size));
  AppleSingleLayout layout;
  std::string why;
  if (!ReadAppleSingle(source, layout, why)) return 0;
  MemoryOutput fork;
  MemoryOutput rest;
  if (!WriteDataFork(source, layout, fork)) std::abort();
  WriteAppleDouble(source, layout, rest);
  const uint64_t table = 26 + 12 * layout.entries.size();
  if (fork.Length() + rest.Length() > size + table) std::abort();
  return 0;
}
