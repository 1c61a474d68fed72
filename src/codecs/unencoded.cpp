// SPDX-License-Identifier: MIT
#include "codecs/unencoded.h"

#include <algorithm>

#include "codecs/boundary_line.h"

namespace korv {

namespace {

// A boundary line fits in one piece many times over; a longer line is data.
constexpr std::size_t kPiece = 4096;
constexpr uint32_t kCharsPerLine = 78;

}  // namespace

bool CopyUnencodedBody(TextInput& input, Output& output, std::string_view boundary,
                       BodyLineEnds lineEnds, CodecHost& host,
                       std::span<const std::string> enclosing) {
  const auto endsBody = [&](const char* text, std::size_t n) {
    return EndsBody(text, n, boundary, enclosing);
  };
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
  // The line end of the line before, written once the next line shows that
  // it is not the boundary's.
  std::string_view held;
  bool atBoundary = false;
  while (!host.SkipRequested()) {
    const uint64_t start = input.Tell();
    const char* piece = nullptr;
    std::size_t n = 0;
    bool ended = false;
    if (!input.PeekPiece(kPiece, piece, n, ended)) break;
    if (ended && endsBody(piece, n)) {
      input.Seek(start);
      atBoundary = true;
      break;
    }
    if (!held.empty()) output.Write(held);
    uint64_t chars = 0;
    for (;;) {
      if (n > 0) output.Write(piece, n);  // an empty line writes nothing
      chars += n;
      if (ended || !input.PeekPiece(kPiece, piece, n, ended)) break;
    }
    // The line end is what the position moved past beyond the characters.
    const uint64_t endBytes = input.Tell() - start - chars;
    if (endBytes == 0)
      held = {};
    else
      held = endBytes == 1 || lineEnds == BodyLineEnds::LineFeed ? "\n" : "\r\n";
    progress.Add(host, chars);
    host.PumpMessages();
  }
  if (!atBoundary && boundary.empty() && !host.SkipRequested() && !held.empty()) output.Write(held);
  host.FillProgress();
  output.Flush();
  return atBoundary;
}

}  // namespace korv
