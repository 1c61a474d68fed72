// SPDX-License-Identifier: MIT
// Where a section the scan found goes before it is named: nowhere (a yEnc
// part with no usable place, a copy of a part its file holds already, a
// part its set passes over), a file of its own, or the end of a join
// target, which the multipart search may first have to find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "decode/decode_context.h"
#include "decode/multipart.h"
#include "decode/output_conflicts.h"

namespace korv {

struct SectionRoute {
  enum Result : uint8_t {
    Go,    // name the section and decode it
    Pass,  // passed over (said or noted for the report at the end)
    Stop,  // the rest of the input is not decoded (said)
  };
  Result result = Go;
  OutputAction action = OutputAction::NewFile;
  bool byOffset = false;     // a yEnc part written at its offset in its file
  bool namesTarget = false;  // the section names its join target
  bool joinsAll = false;     // it is put together with every other section
  std::string yencName;      // the name its "=ybegin" line gives
};

class SectionRouter {
 public:
  explicit SectionRouter(DecodeContext& ctx) : ctx_(ctx) {}
  // The route of ctx.section, found by a scan of kind `kind` in listed input
  // `input`; ctx.section.name becomes the path it is proposed under.
  SectionRoute Route(SectionKind kind, std::size_t input);
  // What the listed inputs hold, as the multipart search found it.
  PartIndex& Parts() { return partIndex_; }

 private:
  // A part of a yEnc file in several that can't be written at its place is
  // passed over, and said why; false when it can.
  bool RefuseYencPart();
  // The size of the largest listed input: no part of a file is larger.
  uint64_t LargestInput();

  DecodeContext& ctx_;
  PartIndex partIndex_;
  std::optional<uint64_t> largestInput_;  // worked out when first needed
};

}  // namespace korv
