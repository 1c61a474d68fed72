// SPDX-License-Identifier: MIT
// Detection by contents on any text: no crash, the input is back where it
// was, and the verdict does not depend on the read size.
#include <cstdlib>
#include <string>

#include "decode/detect_contents.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

struct Verdict {
  bool decided;
  CodeFormat format;
  bool version5;
  bool operator==(const Verdict&) const = default;
};

// `header` is the format the section's header implies; it says where the
// data ends.
Verdict Detect(const std::string& text, size_t start, size_t bufferSize, CodeFormat header) {
  ScanRig rig(DecodeOptions{});
  auto in = TextOf(text, bufferSize);
  in->Seek(start);
  CodeFormat format = header;
  bool decided = DetectFromContents(rig.ctx, *in, format);
  if (in->Tell() != start) std::abort();
  return {decided, decided ? format : header, rig.ctx.btoaVersion5};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  // From the start, and from the second line as the scanner would leave it.
  size_t second = text.find('\n');
  second = second == std::string::npos ? 0 : second + 1;
  const auto header = static_cast<CodeFormat>(size % 5);
  for (size_t start : {size_t{0}, second}) {
    if (!(Detect(text, start, 4096, header) == Detect(text, start, 2, header))) std::abort();
  }
  return 0;
}
