// SPDX-License-Identifier: MIT
#include "decode/scanner.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "codecs/text_blanks.h"
#include "codecs/yenc.h"
#include "decode/detect_contents.h"
#include "decode/line_select.h"
#include "decode/mime_part_header.h"
#include "decode/safe_name.h"
#include "decode/split_posts.h"

namespace korv {
namespace {

constexpr std::string_view kBeginKey = "begin ";
constexpr std::string_view kBtoaKey = "xbtoa";
constexpr std::string_view kBtoaEndKey = "xbtoa End";
// The standard BinHex opening line goes on "with BinHex 4.0)"; other encoders
// put their own words after this much of it.
constexpr std::string_view kBinHexKey = "(This file must be converted";
constexpr std::string_view kYencKey = "=ybegin ";
// A mailbox's line that starts the next message.
constexpr std::string_view kFromKey = "From ";

// Every keyword the scan looks for at the start of a line outside a MIME
// header block, and whether the loop compares it in any case. The scan
// offers the loop only the lines that start with one of these, boundary
// lines and lines that can be a header field, so a keyword the loop tests
// must be here.
struct SectionKey {
  std::string_view text;
  bool anyCase;
};
constexpr SectionKey kSectionKeys[] = {
    {kBeginKey, true}, {kBtoaKey, true}, {kBinHexKey, true}, {kYencKey, false}, {kFromKey, false}};

// Skipping a header block only asks whether a line is longer than one
// character, so no more of a line than this is kept.
constexpr std::size_t kBlankProbe = 2;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// ASCII only, like the keywords; every line of a large file passes here.
void ToUpper(const std::string& line, std::string& upper) {
  upper.assign(line);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
}

std::size_t FindNoCase(std::string_view s, std::string_view what) {
  if (what.size() > s.size()) return std::string_view::npos;
  for (std::size_t p = 0; p + what.size() <= s.size(); ++p) {
    if (StartsWithNoCase(s.substr(p), what)) return p;
  }
  return std::string_view::npos;
}

bool IsTrimmed(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

int IndexIn(const char* alphabet, char ch) {
  const char* hit = ch ? std::strchr(alphabet, ch) : nullptr;
  return hit ? static_cast<int>(hit - alphabet) : -1;
}

// Whether `line` can be the first data line of a UU or XX section: its length
// character must give the byte count the rest of the line holds, either with
// the last group cut short or padded to a whole group of four characters.
bool FitsDataLine(const char* alphabet, std::string_view line) {
  if (line.empty()) return false;
  int value = IndexIn(alphabet, line.front());
  if (value < 0) return false;
  int chars = static_cast<int>(line.size()) - 1;
  int unpadded = (3 * static_cast<int>(line.size()) - 3) / 4;
  int padded = 4 * ((value + 2) / 3);
  return value == unpadded || chars == padded;
}

// Blank lines before the data (a line of at most one character counts).
void SkipBlankLines(TextInput& input) {
  std::string line;
  for (;;) {
    uint64_t at = input.Tell();
    if (!input.ReadLine(line, kBlankProbe)) return;
    if (line.size() > 1) {
      input.Seek(at);
      return;
    }
  }
}

SectionKind SectionResult(bool partial) {
  return partial ? SectionKind::Multipart : SectionKind::Single;
}

void StoreName(std::string_view raw, SectionValues& found) { found.name = SafeFileName(raw); }

// A "begin" line's name loses its quotes only when it is quoted as a whole:
// a name holding a double quote (it"s.bin) is a name like any other.
std::string_view UnquoteWhole(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// After "begin " and the mode digits: the name, and the format from the first
// data line. Nothing, with nothing found, when that line is no data line: a
// "begin " line followed by none is prose ("begin 2 weeks from now"), and the
// scan passes over it and goes on. `partName`: the name of the MIME part the
// section is the body of, which names it before its begin line does.
std::optional<SectionKind> UuXxHeader(TextInput& input, std::string_view rest, CodeFormat& fmt,
                                      SectionValues& found, bool partial,
                                      std::string_view partName) {
  uint64_t at = input.Tell();
  std::string data;
  if (!input.ReadLine(data, 256)) data.clear();
  input.Seek(at);

  if (FitsDataLine(kUuEncodeAlphabet, data)) {
    fmt = CodeFormat::UU;
  } else if (FitsDataLine(kXxAlphabet, data)) {
    fmt = CodeFormat::XX;
  } else {
    return std::nullopt;
  }

  // Without a space the rest is only the mode; the section then has no name.
  std::size_t space = rest.find(' ');
  std::string_view name = space == std::string_view::npos
                              ? std::string_view()
                              : UnquoteWhole(Trim(rest.substr(space + 1)));
  if (!partName.empty()) name = partName;
  if (!name.empty()) StoreName(name, found);
  if (name.empty()) {
    found.name = GeneratedName({});
    found.nameGenerated = true;
  }
  return SectionResult(partial);
}

SectionKind BtoaHeader(DecodeContext& ctx, std::string_view line, CodeFormat& fmt,
                       SectionValues& found, bool partial) {
  std::string_view rest;
  if (line.size() > 5 && line[5] == '5') {
    // "xbtoa5 78 name Begin"
    rest = line.substr(line.size() > 6 && line[6] == ' ' ? 7 : 6);
    std::size_t begin = FindNoCase(rest, " BEGIN");
    rest = begin == std::string_view::npos ? std::string_view() : rest.substr(0, begin);
    std::size_t width = rest.find("78 ");
    if (width != std::string_view::npos) rest = rest.substr(width + 3);
    ctx.btoaVersion5 = true;
  } else {
    // "xbtoa Begin name"
    std::size_t begin = FindNoCase(line, "BEGIN");
    rest = begin == std::string_view::npos || begin + 6 > line.size() ? std::string_view()
                                                                      : line.substr(begin + 6);
    ctx.btoaVersion5 = false;
  }
  rest = Trim(rest);
  if (!rest.empty()) StoreName(rest, found);
  fmt = CodeFormat::BtoA;
  return SectionResult(partial);
}

SectionKind BinHexHeader(DecodeContext& ctx, TextInput& input, CodeFormat& fmt,
                         SectionValues& found, bool partial) {
  // Most encoders put a blank line (or a few) between the opening line and
  // the first data line. Those are no data, and the decoder would take the
  // first of them for the end of the text, so the section starts at the
  // first line that is not blank; its start holds the name.
  uint64_t at = input.Tell();
  std::string data;
  while (input.ReadLine(data, 4096) && IsBlankText(data)) at = input.Tell();
  std::string_view text = data;
  if (!text.empty() && text.front() == ':') text.remove_prefix(1);
  std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) text = text.substr(0, colon);
  std::string name;
  if (ctx.options.tables) name = DecodeBinHexName(text, ctx.options.tables->binhex);
  input.Seek(at);
  if (!name.empty()) StoreName(name, found);
  fmt = CodeFormat::BinHex;
  return SectionResult(partial);
}

// "=ybegin ... name=NAME": the input stays after it, where the decoder starts;
// the "=ypart" line that follows (left for the decoder) places a part in its file.
SectionKind YencHeader(TextInput& input, std::string_view line, CodeFormat& fmt,
                       SectionValues& found, bool partial) {
  YencBegin begin;
  if (!ParseYencBegin(line, begin)) return SectionKind::None;
  StoreName(begin.name, found);
  found.yenc.part = begin.part;
  found.yenc.total = begin.total;
  found.yenc.size = begin.size;
  const uint64_t data = input.Tell();
  std::string next;
  YencPart place;
  if (begin.part != 0 && input.ReadLine(next, 256) && ParseYencPart(next, place)) {
    found.yenc.begin = place.begin;
    found.yenc.end = place.end;
  }
  input.Seek(data);
  fmt = CodeFormat::Yenc;
  return SectionResult(partial);
}

// A line of white space only (a lone CR too) ends a header block.
bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (!IsTrimmed(c)) return false;
  return true;
}

bool IsBoundary(std::string_view line) { return line.starts_with("--"); }

// Tells, from its characters alone, which lines outside a header block the
// scan can pass over: those that start with no keyword and are neither a
// boundary nor a header field. It may keep more lines than matter, never
// fewer.
class LineFilter {
 public:
  // Letters are compared as the loop compares them (std::tolower), from a
  // table made once; field names are told as MimePartHeader::IsFieldLine does.
  LineFilter() {
    for (int c = 0; c < 256; ++c) {
      lower_[c] = static_cast<unsigned char>(std::tolower(c));
      nameChar_[c] = c > ' ' && c < 0x7F && c != ':';
    }
    for (int c = 0; c < 256; ++c)
      for (const SectionKey& key : kSectionKeys) {
        const auto k = static_cast<unsigned char>(key.text.front());
        if (key.anyCase ? lower_[c] == lower_[k] : c == k) first_[c] = true;
      }
  }

  bool Skips(const char* chars, std::size_t len) const {
    const auto* s = reinterpret_cast<const unsigned char*>(chars);
    if (len == 0) return true;
    if (first_[s[0]]) {
      for (const SectionKey& key : kSectionKeys)
        if (StartsWithKey(s, len, key)) return false;
    }
    // A boundary line is kept: the part header after it takes it.
    if (len >= 2 && s[0] == '-' && s[1] == '-') return false;
    // A field line: a name, blanks, a colon.
    std::size_t i = 0;
    while (i < len && nameChar_[s[i]]) ++i;
    if (i == 0) return true;
    while (i < len && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i == len || s[i] != ':';
  }

 private:
  bool StartsWithKey(const unsigned char* s, std::size_t len, const SectionKey& key) const {
    const std::string_view k = key.text;
    if (len < k.size()) return false;
    if (!key.anyCase) return std::memcmp(s, k.data(), k.size()) == 0;
    for (std::size_t i = 0; i < k.size(); ++i)
      if (lower_[s[i]] != lower_[static_cast<unsigned char>(k[i])]) return false;
    return true;
  }

  unsigned char lower_[256];
  bool nameChar_[256];
  bool first_[256] = {};
};

// How a header block ended: at a blank line (already read), at a line of text
// (already read), or at the end of the input.
enum class BlockEnd { BlankLine, Text, Input };

// The boundary a "--BOUNDARY" line stands for, without the blanks after it.
std::string BoundaryOf(std::string_view line) {
  std::string_view b = line.substr(2);
  while (!b.empty() && IsTrimmed(b.back())) b.remove_suffix(1);
  return std::string(b);
}

// Whether the body that starts here (after blank lines) opens with a
// "begin " line; the input stays where it is.
bool BodyOpensWithBegin(TextInput& input) {
  const uint64_t at = input.Tell();
  std::string line;
  bool begins = false;
  while (input.ReadLine(line, 16)) {
    if (IsBlankLine(line)) continue;
    begins = StartsWithNoCase(line, kBeginKey);
    break;
  }
  input.Seek(at);
  return begins;
}

// What a finished header block says. A message/partial part above number 1
// is returned at once; a Base64, quoted-printable or UU part that has a name,
// or is an attachment without one, is a section; anything else passes, and
// its name with it. `boundary` is the one on the line before the block.
SectionKind EndOfPartHeader(DecodeContext& ctx, const MimePartHeader& part, CodeFormat& fmt,
                            SectionValues& found, bool& partialFound, BlockEnd end,
                            std::string_view endLine, const std::string& boundary,
                            std::string& uuPartName, std::string& subject, TextInput& input) {
  auto atData = [&] {
    if (end == BlockEnd::BlankLine) SkipBlankLines(input);
  };
  // The parts of a multipart body end at its boundary.
  if (std::string inner = part.Boundary(); !inner.empty()) ctx.mimeBoundary = std::move(inner);
  if (!part.Subject().empty()) {
    subject = part.Subject();
    // A later part of a split post: data lines right after the header.
    SubjectPart sp;
    if (!partialFound && end == BlockEnd::BlankLine && ParsePartSubject(subject, sp) &&
        sp.number > 1 && FindSplitPartData(input, fmt)) {
      found.id = SplitPostId(sp);
      found.number = sp.number;
      found.total = sp.total;
      found.splitPost = true;
      return SectionKind::Multipart;
    }
  }
  if (!partialFound) {
    std::string id;
    uint32_t number = 0;
    uint32_t total = 0;
    if (part.PartialParams(id, number, total)) {
      partialFound = true;
      found.id = id;
      found.number = number;
      if (total) found.total = total;
      if (number > 1) {
        atData();
        return SectionKind::Multipart;
      }
    }
  }
  const bool qp = part.IsQuotedPrintable();
  const bool uu = part.IsUuencode();
  if (!part.IsBase64() && !qp && !uu) return SectionKind::None;
  // A UU body with its own begin line is found by that line, which knows
  // whether it is UU or XX.
  if (uu &&
      (end == BlockEnd::Text ? StartsWithNoCase(endLine, kBeginKey) : BodyOpensWithBegin(input))) {
    if (std::optional<std::string> name = part.Name()) uuPartName = *name;
    return SectionKind::None;
  }
  std::optional<std::string> name = part.Name();
  if (name) {
    // A value that is no usable name still marks the part as named, so
    // that its data is not passed over; the user names it later.
    StoreName(*name, found);
  } else if (part.IsUnnamedAttachment()) {
    found.name = GeneratedName(part.Type());
    found.nameGenerated = true;
  } else {
    return SectionKind::None;  // a text body is the message, not an attachment
  }
  if (qp) {
    // Blank lines at the start of a text are part of it.
    found.quotedPrintable = true;
    found.boundary = boundary.empty() ? ctx.mimeBoundary : boundary;
    fmt = CodeFormat::MIME;
    return SectionResult(partialFound);
  }
  fmt = uu ? CodeFormat::UU : CodeFormat::MIME;
  atData();
  return SectionResult(partialFound);
}

uint32_t NumberAt(const std::string& line, std::size_t pos) {
  return static_cast<uint32_t>(std::strtoul(line.c_str() + pos, nullptr, 10));
}

void ShowNoHeader(DecodeContext& ctx) {
  Message m{"Unable to find file header info:\n" + ctx.inputTitle +
                "\nPlease refer to help file for trouble shooting this type of problem!",
            kCaptionError, Buttons::OkCancel, Icon::Error};
  if (ctx.host.ShowMessage(m) == Answer::Cancel) ctx.run.RequestAbort();
}

// The user picks the first data line, the format and the name.
SectionKind ManualSelection(DecodeContext& ctx) {
  if (ctx.options.Join == JoinMode::JoinAll && ctx.joinCount > 0 && !ctx.sections.empty())
    ctx.section.name = ctx.sections.front().OutputPath;
  if (!ctx.lineSelect) return SectionKind::None;
  LineSelectModel model(*ctx.input, ctx.ui, ctx.section.name, ctx.options.Format, ctx.options.Join,
                        ctx.joinCount, ctx.lineSelection, ctx.continueAll);
  if (!ctx.lineSelect->Run(model)) return SectionKind::None;
  ctx.section.name = model.Name();
  ctx.options.Format = model.Format();
  ctx.lineSelection = model.LineSelection();
  ctx.continueAll = model.ContinueAll();
  return SectionKind::Single;
}

}  // namespace

SectionKind ScanHeader(DecodeContext& ctx, TextInput& input, CodeFormat& fmt,
                       SectionValues& found) {
  bool partialFound = false;
  // The header block being read, if any: a part's name and encoding count
  // only within the block of that part.
  bool inBlock = false;
  MimePartHeader part;
  std::string line;
  // The boundary on the line before the current one, and the one before
  // the header block being read.
  std::string lastBoundary;
  std::string blockBoundary;
  std::string uuPartName;  // the name of the x-uuencode part whose begin line is next
  std::string subject;     // of the message being read
  static const LineFilter filter;
  // A line passed over is pumped for as if it had been read; being no
  // boundary, it leaves none for the line after it.
  const auto skips = [&ctx, &lastBoundary](const char* chars, std::size_t len) {
    if (ctx.host.SkipRequested() || !filter.Skips(chars, len)) return false;
    lastBoundary.clear();
    ctx.host.PumpMessages();
    return true;
  };

  for (;;) {
    if (ctx.host.SkipRequested()) return SectionKind::None;
    // Outside a header block most lines are text that holds nothing: pass
    // over them where they lie, a buffer at a time.
    if (!inBlock && input.SkipLines(skips)) continue;
    if (ctx.host.SkipRequested()) return SectionKind::None;  // pressed while lines were passed over
    const uint64_t lineStart = input.Tell();
    if (!input.ReadLine(line)) {
      if (!inBlock) return SectionKind::None;
      part.EndField();
      return EndOfPartHeader(ctx, part, fmt, found, partialFound, BlockEnd::Input, {},
                             blockBoundary, uuPartName, subject, input);
    }
    std::string boundaryBefore = std::move(lastBoundary);
    lastBoundary.clear();
    if (IsBoundary(line)) lastBoundary = BoundaryOf(line);

    if (inBlock) {
      if (MimePartHeader::IsContinuation(line)) {
        part.AddContinuation(line);
        ctx.host.PumpMessages();
        continue;
      }
      if (MimePartHeader::IsFieldLine(line)) {
        part.AddField(line);
        ctx.host.PumpMessages();
        continue;
      }
      part.EndField();
      inBlock = false;
      // A boundary right after a header ends the part before it had a body.
      if (!IsBoundary(line)) {
        const bool blank = IsBlankLine(line);
        SectionKind r = EndOfPartHeader(ctx, part, fmt, found, partialFound,
                                        blank ? BlockEnd::BlankLine : BlockEnd::Text, line,
                                        blockBoundary, uuPartName, subject, input);
        if (r != SectionKind::None) {
          if (!blank) input.Seek(lineStart);  // the data starts without a blank line
          return r;
        }
        if (blank) {
          ctx.host.PumpMessages();
          continue;
        }
      }
    }

    if (StartsWithNoCase(line, kBeginKey)) {
      std::string_view rest = std::string_view(line).substr(kBeginKey.size());
      if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) {
        const std::optional<SectionKind> r =
            UuXxHeader(input, rest, fmt, found, partialFound, SafeFileName(uuPartName));
        // The first part of a split post.
        SubjectPart sp;
        if (r == SectionKind::Single && ParsePartSubject(subject, sp) && sp.number == 1) {
          found.id = SplitPostId(sp);
          found.number = 1;
          found.total = sp.total;
          found.splitPost = true;
          return SectionKind::Multipart;
        }
        if (r) return *r;
      }
      continue;
    }
    if (StartsWithNoCase(line, kBtoaKey)) {
      if (StartsWithNoCase(line, kBtoaEndKey)) continue;
      return BtoaHeader(ctx, line, fmt, found, partialFound);
    }
    if (StartsWithNoCase(line, kBinHexKey))
      return BinHexHeader(ctx, input, fmt, found, partialFound);
    if (line.starts_with(kYencKey)) {
      const SectionKind r = YencHeader(input, line, fmt, found, partialFound);
      if (r != SectionKind::None) return r;
      continue;  // a "=ybegin" line without a name starts nothing
    }

    // A mailbox's "From " line starts the next message: what the last one
    // said about its parts ends here.
    if (line.starts_with(kFromKey)) {
      subject.clear();
      uuPartName.clear();
      ctx.mimeBoundary.clear();
      ctx.host.PumpMessages();
      continue;
    }
    // Any field line outside a header block opens one: the header of a
    // message, of a part after its boundary, or of a message inside a part.
    if (!IsBoundary(line) && MimePartHeader::IsFieldLine(line)) {
      part.Clear();
      part.AddField(line);
      inBlock = true;
      blockBoundary = std::move(boundaryBefore);
      if (!blockBoundary.empty()) ctx.mimeBoundary = blockBoundary;
      uuPartName.clear();
    }
    ctx.host.PumpMessages();
  }
}

bool ReadPartialParams(TextInput& input, std::string& line, SectionValues& found) {
  bool idFound = false;
  bool numberFound = false;
  bool totalFound = false;
  std::string upper;
  auto complete = [&] { return idFound && numberFound && (found.number > 1 || totalFound); };

  for (;;) {
    ToUpper(line, upper);
    std::size_t p;
    if (!idFound && (p = upper.find("ID=")) != std::string::npos) {
      // A quoted id ends before its closing quote; an unquoted one (a MIME
      // token) at the next ";" or blank, so that "number=" after it stays out.
      std::string_view id = std::string_view(line).substr(p + 3);
      if (!id.empty() && id.front() == '"') {
        id.remove_prefix(1);
        id = id.substr(0, id.find('"'));
      } else {
        id = id.substr(0, id.find_first_of("; \t"));
      }
      found.id.assign(id);
      idFound = true;
    }
    if (!numberFound && (p = upper.find("NUMBER=")) != std::string::npos) {
      found.number = NumberAt(line, p + 7);
      numberFound = true;
    }
    if (!totalFound && (p = upper.find("TOTAL=")) != std::string::npos) {
      found.total = NumberAt(line, p + 6);
      totalFound = true;
    }
    if (complete()) return true;
    if (!input.ReadLine(line)) return false;
  }
}

void SkipPartHeader(TextInput& input) {
  std::string line;
  // The rest of the header block, up to its blank line (a lone CR counts).
  while (input.ReadLine(line, kBlankProbe)) {
    if (line.size() <= 1) break;
  }
  SkipBlankLines(input);
}

std::string DecodeBinHexName(std::string_view text, const DecodeTable& binhexTable) {
  constexpr std::size_t kHeaderBytes = 256;
  constexpr uint8_t kRunMarker = 0x90;
  std::array<uint8_t, kHeaderBytes> bytes{};

  // Groups of four characters give three bytes; a short last group is filled with NULs.
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size() && out < kHeaderBytes; i += 4) {
    uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      uint8_t ch = i + j < text.size() ? static_cast<uint8_t>(text[i + j]) : 0;
      group = (group << 6) | (binhexTable[ch] & 0x3F);
    }
    for (int shift = 16; shift >= 0 && out < kHeaderBytes; shift -= 8)
      bytes[out++] = static_cast<uint8_t>(group >> shift);
  }

  // The first byte is the name's length, the name follows run-length coded.
  const std::size_t length = bytes[0];
  std::string name;
  std::size_t i = 1;
  while (name.size() < length && i < kHeaderBytes) {
    uint8_t b = bytes[i];
    std::size_t left = length - name.size();
    if (left == 1) {
      name.push_back(static_cast<char>(b));
      break;
    }
    uint8_t next = i + 1 < kHeaderBytes ? bytes[i + 1] : 0;
    uint8_t count = i + 2 < kHeaderBytes ? bytes[i + 2] : 0;
    if (next == kRunMarker && count > 0) {
      name.append(count < left ? count : left, static_cast<char>(b));
      i += 3;
    } else if (b == kRunMarker && next == 0) {
      name.push_back(static_cast<char>(kRunMarker));
      i += 2;
    } else {
      name.push_back(static_cast<char>(b));
      ++i;
    }
  }
  std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  return name;
}

SectionKind FindNextSection(DecodeContext& ctx) {
  TextInput& input = *ctx.input;
  CodeFormat fmt = ctx.options.Format;
  ctx.btoaVersion5 = false;
  ++ctx.scanCount;
  ctx.host.SetStatus("Scanning File Header: " + ctx.inputTitle);
  ctx.host.SetBar(0);

  const uint64_t start = input.Tell();
  const bool manual = ctx.options.Detect == DetectMode::Manual;
  SectionKind r = ScanHeader(ctx, input, fmt, ctx.section);
  if (r != SectionKind::None) {
    switch (ctx.options.Detect) {
      case DetectMode::ByHeader:
        ctx.options.Format = fmt;
        return r;
      case DetectMode::ByContents:
        if (!ctx.host.SkipRequested()) {
          ctx.options.Format = fmt;
          // yEnc data uses nearly every byte: its keyword line says all.
          if (fmt == CodeFormat::Yenc) return r;
          // btoa's characters overlap every other alphabet, so its data can
          // never outweigh its header: a btoa section stays btoa.
          CodeFormat seen = fmt;
          if (DetectFromContents(ctx, input, seen) && seen != CodeFormat::BtoA &&
              fmt != CodeFormat::BtoA)
            ctx.options.Format = seen;
          return r;
        }
        break;
      case DetectMode::Manual:
        if (ctx.scanCount == 1) {
          input.Seek(0);
          return ManualSelection(ctx);
        }
        break;
    }
  }

  // Nothing usable was found.
  if (ctx.host.SkipRequested()) return SectionKind::None;
  input.Seek(start);
  if (ctx.scanCount != 1) return SectionKind::None;
  if (manual) return ManualSelection(ctx);
  // A file that could not be read is reported as such by the operation, not
  // as one without a header.
  if (input.ErrorCause() != FileCause::None) return SectionKind::None;
  ShowNoHeader(ctx);
  return SectionKind::None;
}

}  // namespace korv
