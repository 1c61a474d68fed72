// SPDX-License-Identifier: MIT
#include "decode/detect_contents.h"

#include <span>
#include <string>
#include <string_view>

#include "codecs/format_table.h"
#include "codecs/text_blanks.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// Per format: 0 = nothing telling seen yet, 1 = all telling characters fit,
// 2 = one did not fit.
enum : uint8_t { kUnseen = 0, kFits = 1, kMisfit = 2 };

// Digits, "+" and the capitals other than O and W are in every alphabet.
bool TellsNothing(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || (c >= 'A' && c <= 'Z' && c != 'O' && c != 'W');
}

// The formats told by their alphabets: those with one of their own, and
// those whose alphabet overlaps all the others.
bool IsDistinct(const FormatRow& row) { return row.data.dataChar && !row.data.overlapsAll; }
bool IsOverlapping(const FormatRow& row) { return row.data.dataChar && row.data.overlapsAll; }

// A data line that tells a format whose characters tell nothing.
const FormatRow* KeyLineFormat(std::string_view line) {
  for (const FormatRow& row : FormatTable()) {
    if (row.data.dataChar) continue;
    for (std::string_view key : {row.sectionStart, row.data.keyLine}) {
      if (key.empty()) continue;
      if (row.sectionStartExact ? line.starts_with(key) : StartsWithNoCase(line, key)) return &row;
    }
  }
  return nullptr;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsTextBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The lines that end a section's data for this purpose, read before they are
// examined: an empty line (or one of white space only), a MIME boundary (the
// next part's headers are no data of this one) and a format's end line.
bool EndsData(std::string_view line) {
  line = TrimTrailingBlanks(line);
  if (line.empty() || (line.size() >= 2 && line[0] == '-' && line[1] == '-')) return true;
  for (const FormatRow& row : FormatTable()) {
    const std::string_view end = row.data.endLine;
    if (!end.empty() && StartsWithNoCase(line, end) &&
        (row.data.endLinePrefix || line.size() == end.size()))
      return true;
  }
  return false;
}

// Text that closes with a character ends with the line that ends in it (the
// first line's opening one does not count); what follows is no data of the
// section.
bool EndsClosedText(std::string_view line, bool first, char closing) {
  line = TrimTrailingBlanks(line);
  if (first && !line.empty() && line.front() == closing) line.remove_prefix(1);
  return !line.empty() && line.back() == closing;
}

}  // namespace

bool DetectFromContents(DecodeContext& ctx, TextInput& input, CodeFormat& format) {
  std::string line;
  const FormatRow& header = FormatOf(format);
  const std::span<const FormatRow> rows = FormatTable();

  // Examine from the first line that is not empty; the decoder later starts
  // where the input is now.
  const uint64_t start = input.Tell();
  uint64_t pos = start;
  while (input.ReadLine(line) && IsBlankText(line)) pos = input.Tell();
  input.Seek(pos);
  // Data that may hold any byte value is told by its keyword lines.
  if (const FormatRow* keyed = KeyLineFormat(line)) {
    input.Seek(start);
    format = keyed->format;
    return true;
  }

  uint8_t state[kCodeFormatCount] = {};
  int distinct = 0;
  for (const FormatRow& row : rows) distinct += IsDistinct(row);
  bool decided = false;

  bool first = true;
  while (!decided && !ctx.host.SkipRequested() && input.ReadLine(line) && !EndsData(line)) {
    for (char ch : line) {
      unsigned char c = static_cast<unsigned char>(ch);
      // White space is no data of any of the formats.
      if (TellsNothing(c) || IsTextBlank(c)) continue;
      int misfits = 0;
      int fits = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const DataLooks& looks = rows[i].data;
        if (!looks.dataChar) continue;
        uint8_t& s = state[i];
        if (looks.overlapsAll) {
          // The first telling character decides.
          if (s == kMisfit) continue;
          if (looks.dataChar(c)) {
            s = kFits;
            if (looks.version5Char && c == static_cast<unsigned char>(looks.version5Char))
              ctx.btoaVersion5 = true;
          } else if (s == kUnseen) {
            s = kMisfit;
          }
          continue;
        }
        if (s != kMisfit) s = looks.dataChar(c) ? kFits : kMisfit;
        misfits += s == kMisfit;
        fits += s == kFits;
      }
      // Nothing fits any more, or only the header's own format: nothing more
      // to learn. Another format that alone still fits has to fit the rest
      // of the data too before it may replace the header's.
      const bool ownFits = IsDistinct(header) && state[static_cast<std::size_t>(format)] == kFits;
      if (misfits == distinct ||
          (fits == 1 && misfits == distinct - 1 && (!IsDistinct(header) || ownFits))) {
        decided = true;
        break;
      }
    }
    ctx.host.PumpMessages();
    if (header.data.closingChar && EndsClosedText(line, first, header.data.closingChar)) break;
    first = false;
  }
  input.Seek(start);

  // One format with an alphabet of its own fits; else one whose alphabet
  // overlaps the others.
  for (bool overlapping : {false, true}) {
    int fitting = 0;
    const FormatRow* only = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if ((overlapping ? IsOverlapping(rows[i]) : IsDistinct(rows[i])) && state[i] == kFits) {
        ++fitting;
        only = &rows[i];
      }
    }
    if (fitting == 1) {
      format = only->format;
      return true;
    }
    if (fitting > 0) return false;
  }
  return false;
}

}  // namespace korv
