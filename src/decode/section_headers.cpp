// SPDX-License-Identifier: MIT
#include "decode/section_headers.h"

#include <array>
#include <cctype>
#include <cstring>

#include "codecs/text_blanks.h"
#include "codecs/yenc.h"
#include "decode/mime_part_header.h"
#include "decode/safe_name.h"
#include "decode/scan_text.h"
#include "decode/split_posts.h"

namespace korv {
namespace {

SectionKind SectionResult(bool partial) {
  return partial ? SectionKind::Multipart : SectionKind::Single;
}

void StoreName(std::string_view raw, SectionValues& found) { found.name = SafeFileName(raw); }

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

// A "begin" line's name loses its quotes only when it is quoted as a whole:
// a name holding a double quote (it"s.bin) is a name like any other.
std::string_view UnquoteWhole(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The line after a section's start line; the input stays where it is.
std::string PeekNextLine(TextInput& input) {
  const uint64_t at = input.Tell();
  std::string line;
  if (!input.ReadLine(line, 256)) line.clear();
  input.Seek(at);
  return line;
}

// What follows the keyword of a "begin" line opens with its mode, a number.
bool OpensWithMode(std::string_view rest) {
  return !rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()));
}

// The name after the mode of a "begin" line ("MODE NAME") names the
// section, unless the MIME part around it has one; without either, a name
// is made up.
void StoreBeginName(const HeaderCall& c, std::string_view rest) {
  // Without a space the rest is only the mode; the section then has no name.
  const std::size_t space = rest.find(' ');
  std::string_view name = space == std::string_view::npos
                              ? std::string_view()
                              : UnquoteWhole(Trim(rest.substr(space + 1)));
  if (!c.partName.empty()) name = c.partName;
  if (!name.empty()) {
    StoreName(name, c.found);
  } else {
    c.found.name = GeneratedName({});
    c.found.nameGenerated = true;
  }
}

// Under a subject that names part 1 of several (and no message/partial
// header), the section is the first article of a split post: its join
// values are set.
bool FirstOfSplitPost(const HeaderCall& c) {
  SubjectPart sp;
  if (c.partial || !ParsePartSubject(c.subject, sp) || sp.number != 1) return false;
  c.found.id = SplitPostId(sp);
  c.found.number = 1;
  c.found.total = sp.total;
  c.found.splitPost = true;
  return true;
}

// "begin MODE NAME": the name, and the format from the first data line.
// Nothing, with nothing found, when the mode is no number or that line is no
// data line: a "begin " line followed by none is prose ("begin 2 weeks from
// now"), and the scan passes over it and goes on. An "end" line straight
// after it is an empty file, as some writers (GMime) encode one. Under a subject that names
// part 1 of several, the section is the first part of a split post.
std::optional<SectionKind> UuXxHeader(const HeaderCall& c) {
  constexpr std::size_t kKey = sizeof("begin ") - 1;
  const std::string_view rest = c.line.substr(kKey);
  if (!OpensWithMode(rest)) return std::nullopt;

  const std::string data = PeekNextLine(c.input);
  if (FitsDataLine(kUuEncodeAlphabet, data)) {
    c.fmt = CodeFormat::UU;
  } else if (FitsDataLine(kXxAlphabet, data)) {
    c.fmt = CodeFormat::XX;
  } else if (Trim(data) == "end") {
    c.fmt = CodeFormat::UU;
  } else {
    return std::nullopt;
  }

  StoreBeginName(c, rest);
  if (FirstOfSplitPost(c)) return SectionKind::Multipart;
  return SectionResult(c.partial);
}

// "begin-base64 MODE NAME", as uuencode -m writes it: the name. Nothing when
// the mode is no number or the next line holds anything but Base64
// characters (prose that starts so).
std::optional<SectionKind> Base64BeginHeader(const HeaderCall& c) {
  constexpr std::size_t kKey = sizeof("begin-base64 ") - 1;
  const std::string_view rest = c.line.substr(kKey);
  if (!OpensWithMode(rest)) return std::nullopt;
  const std::string data = PeekNextLine(c.input);
  const std::string_view first = Trim(data);
  if (first.empty()) return std::nullopt;
  for (char ch : first)
    if (ch != '=' && IndexIn(kBase64Alphabet, ch) < 0) return std::nullopt;
  StoreBeginName(c, rest);
  c.found.base64Begin = true;
  c.fmt = CodeFormat::MIME;
  return SectionResult(c.partial);
}

// "xbtoa Begin NAME" or "xbtoa5 78 NAME Begin"; "xbtoa End" closes one.
std::optional<SectionKind> BtoaHeader(const HeaderCall& c) {
  const std::string_view line = c.line;
  if (StartsWithNoCase(line, "xbtoa End")) return std::nullopt;
  std::string_view rest;
  if (line.size() > 5 && line[5] == '5') {
    rest = line.substr(line.size() > 6 && line[6] == ' ' ? 7 : 6);
    std::size_t begin = FindNoCase(rest, " BEGIN");
    rest = begin == std::string_view::npos ? std::string_view() : rest.substr(0, begin);
    std::size_t width = rest.find("78 ");
    if (width != std::string_view::npos) rest = rest.substr(width + 3);
    c.ctx.btoaVersion5 = true;
  } else {
    std::size_t begin = FindNoCase(line, "BEGIN");
    rest = begin == std::string_view::npos || begin + 6 > line.size() ? std::string_view()
                                                                      : line.substr(begin + 6);
    c.ctx.btoaVersion5 = false;
  }
  rest = Trim(rest);
  if (!rest.empty()) StoreName(rest, c.found);
  c.fmt = CodeFormat::BtoA;
  return SectionResult(c.partial);
}

std::optional<SectionKind> BinHexHeader(const HeaderCall& c) {
  // Most encoders put a blank line (or a few) between the opening line and
  // the first data line. Those are no data, and the decoder would take the
  // first of them for the end of the text, so the section starts at the
  // first line that is not blank; its start holds the name.
  TextInput& input = c.input;
  uint64_t at = input.Tell();
  std::string data;
  while (input.ReadLine(data, 4096) && IsBlankText(data)) at = input.Tell();
  std::string_view text = data;
  if (!text.empty() && text.front() == ':') text.remove_prefix(1);
  std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) text = text.substr(0, colon);
  std::string name;
  if (c.ctx.options.tables) name = DecodeBinHexName(text, c.ctx.options.tables->binhex);
  input.Seek(at);
  // The MIME part around it names the file as its sender meant it (Eudora
  // for Windows writes a Latin-1 name into the BinHex header, which reads
  // as Mac OS Roman). Otherwise a BinHex name comes from a Mac: a name that
  // is no UTF-8 is Mac OS Roman.
  if (!c.partName.empty())
    StoreName(c.partName, c.found);
  else if (!name.empty())
    c.found.name = SafeFileName(name, "macintosh");
  c.fmt = CodeFormat::BinHex;
  if (FirstOfSplitPost(c)) return SectionKind::Multipart;
  return SectionResult(c.partial);
}

// "=ybegin ... name=NAME": the input stays after it, where the decoder starts;
// the "=ypart" line that follows (left for the decoder) places a part in its
// file. A "=ybegin" line without a name starts nothing.
std::optional<SectionKind> YencHeader(const HeaderCall& c) {
  YencBegin begin;
  if (!ParseYencBegin(c.line, begin)) return std::nullopt;
  StoreName(begin.name, c.found);
  c.found.yenc.part = begin.part;
  c.found.yenc.total = begin.total;
  c.found.yenc.size = begin.size;
  c.found.yenc.hasSize = begin.hasSize;
  const uint64_t data = c.input.Tell();
  std::string next;
  YencPart place;
  if (begin.part != 0 && c.input.ReadLine(next, 256) && ParseYencPart(next, place)) {
    c.found.yenc.begin = place.begin;
    c.found.yenc.end = place.end;
  }
  c.input.Seek(data);
  c.fmt = CodeFormat::Yenc;
  return SectionResult(c.partial);
}

// In CodeFormat order.
constexpr std::array<HeaderParser, kCodeFormatCount> kParsers = {
    Base64BeginHeader,  // MIME: a "begin-base64" line (a part header is read elsewhere)
    UuXxHeader,         // UU
    UuXxHeader,         // XX
    BtoaHeader,         // BtoA
    BinHexHeader,       // BinHex
    YencHeader,         // Yenc
};

}  // namespace

HeaderParser HeaderParserOf(CodeFormat format) {
  const auto i = static_cast<std::size_t>(format);
  return i < kParsers.size() ? kParsers[i] : nullptr;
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

}  // namespace korv
