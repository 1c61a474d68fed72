// SPDX-License-Identifier: MIT
// The header scanner over one input, section after section, as the decode
// operation calls it: no crash, every section found moves the input on (so
// the section loop ends), and the same sections come out whatever the read
// size: a buffer of three characters reads nearly every line, larger ones
// pass over text where it lies, with their ends falling anywhere (against
// the prefilter's blocks of 64 characters too). Both automatic detect modes.
#include <cstdlib>
#include <string>
#include <vector>

#include "decode/scanner.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

struct Found {
  SectionKind result;
  CodeFormat format;
  bool version5;
  std::string name, id;
  uint32_t number, total;
  uint64_t position;
  bool operator==(const Found&) const = default;
};

std::vector<Found> ScanAll(const std::string& text, DetectMode mode, size_t bufferSize) {
  DecodeOptions o;
  o.Detect = mode;
  ScanRig rig(o);
  rig.ctx.input = TextOf(text, bufferSize);
  rig.ctx.inputTitle = "in.txt";
  std::vector<Found> all;
  for (;;) {
    const uint64_t before = rig.ctx.input->Tell();
    SectionKind r = FindNextSection(rig.ctx);
    if (r == SectionKind::None) break;
    const uint64_t after = rig.ctx.input->Tell();
    // A section whose header left the input where it was would be found
    // again and again.
    if (after <= before) std::abort();
    const SectionValues& s = rig.ctx.section;
    // Names taken from the input are single, plain components.
    if (s.name.find('/') != std::string::npos || s.name == "." || s.name == "..") std::abort();
    all.push_back(
        {r, rig.ctx.options.Format, rig.ctx.btoaVersion5, s.name, s.id, s.number, s.total, after});
    rig.ctx.section.Clear();
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = AsText(data, size);
  for (DetectMode mode : {DetectMode::ByHeader, DetectMode::ByContents}) {
    const std::vector<Found> lineByLine = ScanAll(text, mode, 3);
    if (ScanAll(text, mode, 4096) != lineByLine || ScanAll(text, mode, 61) != lineByLine ||
        ScanAll(text, mode, 65) != lineByLine || ScanAll(text, mode, 130) != lineByLine)
      std::abort();
  }
  return 0;
}
