// SPDX-License-Identifier: MIT
#include "codecs/format_table.h"

#include <array>
#include <cstring>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/fast_decoders.h"
#include "codecs/uuxx.h"
#include "codecs/yenc.h"

namespace korv {

namespace {

void NoteText(const DecodeCall& c, bool endedAtText) {
  if (c.endedAtText && endedAtText) *c.endedAtText = true;
}
void Base64Standard(const DecodeCall& c) {
  NoteText(c, DecodeBase64EndedByText(c.input, c.output, c.tables.base64, c.host));
}
void Base64Fast(const DecodeCall& c) {
  NoteText(c, DecodeBase64FastEndedByText(c.input, c.output, c.tables.base64, c.host));
}
void UuStandard(const DecodeCall& c) { DecodeUuXx(c.input, c.output, c.tables.uu, c.host); }
void UuFast(const DecodeCall& c) { DecodeUuXxFast(c.input, c.output, c.tables.uu, c.host); }
void XxStandard(const DecodeCall& c) { DecodeUuXx(c.input, c.output, c.tables.xx, c.host); }
void XxFast(const DecodeCall& c) { DecodeUuXxFast(c.input, c.output, c.tables.xx, c.host); }
void NoteEnd(const DecodeCall& c, bool whole) {
  if (c.endedInsideData && !whole && !c.host.SkipRequested()) *c.endedInsideData = true;
}
void NoteCheck(const DecodeCall& c, bool fits) {
  if (c.checkFailed && !fits) *c.checkFailed = true;
}
void BtoaDecode(const DecodeCall& c) {
  BtoaState fresh;
  BtoaState& state = c.btoa ? *c.btoa : fresh;
  const BtoaEnd end = DecodeBtoa(c.input, c.output, c.btoaVersion5, c.host, state);
  // A part of a joined file ends without the end line, which the last has.
  NoteEnd(c, end != BtoaEnd::NoEndLine || state.partOfJoin);
  NoteCheck(c, end != BtoaEnd::Mismatch);
}
void BinHexDecode(const DecodeCall& c) {
  bool crcFailed = false;
  NoteEnd(c, DecodeBinHex(c.input, c.output, c.tables.binhex, c.host, BinHexTuning{}, &crcFailed));
  NoteCheck(c, !crcFailed);
}

void YencDecode(const DecodeCall& c) {
  const YencBody body =
      DecodeYenc(c.input, c.output, c.host, BestKernelLevel(), c.yencBegin, c.yencWholeFile);
  if (c.yencEnd) *c.yencEnd = body.end;
  NoteEnd(c, body.endFound);
  NoteCheck(c, !body.damaged);
}

// The characters of each format's data lines, white space aside.
bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}
// Blank for zero as well as the grave accent; some encoders write "~".
bool IsUuChar(unsigned char c) { return (c >= 0x20 && c <= 0x60) || c == '~'; }
bool IsXxChar(unsigned char c) { return c != 0 && std::strchr(kXxAlphabet, c) != nullptr; }
// The colons open and close the text.
bool IsBinHexChar(unsigned char c) {
  return c == ':' || (c != 0 && std::strchr(kBinHexAlphabet, c) != nullptr);
}
// "y" and "z" stand for four blanks and four zero bytes.
bool IsBtoaChar(unsigned char c) { return (c >= 0x21 && c <= 0x75) || c == 'y' || c == 'z'; }

void Base64Encode(const EncodeCall& c) { EncodeBase64(c.input, c.output, c.host); }
void UuEncode(const EncodeCall& c) {
  EncodeUuXx(c.input, c.output, c.name, CodeFormat::UU, c.host);
}
void XxEncode(const EncodeCall& c) {
  EncodeUuXx(c.input, c.output, c.name, CodeFormat::XX, c.host);
}
void BtoaEncode(const EncodeCall& c) { EncodeBtoa(c.input, c.output, c.name, c.host); }
void BinHexEncode(const EncodeCall& c) { EncodeBinHex(c.input, c.output, c.name, c.host); }
void YencEncode(const EncodeCall& c) { EncodeYenc(c.input, c.output, c.name, c.host); }

// How each format's data looks (see DataLooks): its characters, the line
// that ends it.
constexpr DataLooks kBase64Data = {IsBase64Char, false, 0, 0, "", false, ""};
constexpr DataLooks kUuData = {IsUuChar, false, 0, 0, "end", false, ""};
constexpr DataLooks kXxData = {IsXxChar, false, 0, 0, "end", false, ""};
constexpr DataLooks kBtoaData = {IsBtoaChar, true, 'y', 0, "xbtoa", true, ""};
constexpr DataLooks kBinHexData = {IsBinHexChar, false, 0, ':', "", false, ""};
// Nearly every byte: its keyword lines tell it ("=ypart " places a part).
constexpr DataLooks kYencData = {nullptr, false, 0, 0, "", false, "=ypart "};

// What the decode run asks of each format's sections (see SectionFacts).
constexpr SectionFacts kBase64Facts = {false, 0,    nullptr, true,
                                       false, true, true,    SplitPieces::DataLines};
constexpr SectionFacts kUuFacts = {false, 'M',  kUuEncodeAlphabet,     false, false,
                                   false, true, SplitPieces::DataLines};
constexpr SectionFacts kXxFacts = {false, 'h',   kXxAlphabet, false,
                                   false, false, false,       SplitPieces::DataLines};
constexpr SectionFacts kBtoaFacts = {true,  0,     nullptr, false,
                                     false, false, false,   SplitPieces::None};
constexpr SectionFacts kBinHexFacts = {true,  0,     nullptr, false,
                                       false, false, false,   SplitPieces::OneText};
constexpr SectionFacts kYencFacts = {true, 0,     nullptr, false,
                                     true, false, false,   SplitPieces::None};

constexpr std::array<FormatRow, kCodeFormatCount> kRows = {{
    // Outside a MIME part, the "begin-base64 MODE NAME" line of POSIX
    // uuencode -m, whose data ends at a "====" line.
    {CodeFormat::MIME, "mime", 'M', "&MIME (Base 64)", "MIME", ".mme", "begin-base64 ", false,
     "application/octet-stream", "Content-Transfer-Encoding: Base64", Base64Standard, Base64Fast,
     Base64Encode, kBase64Data, kBase64Facts},
    {CodeFormat::UU, "uu", 'U', "&UUD / UUE", "UU", ".uue", "begin ", false,
     "application/octet-stream", "Content-Transfer-Encoding: X-uuencode", UuStandard, UuFast,
     UuEncode, kUuData, kUuFacts},
    {CodeFormat::XX, "xx", 'X', "&XXD / XXE", "XX", ".xxe", "begin ", false,
     "application/octet-stream", "Content-Transfer-Encoding: X-xxencode", XxStandard, XxFast,
     XxEncode, kXxData, kXxFacts},
    // "xbtoa Begin NAME", or "xbtoa5 78 NAME Begin" from version 5; its
    // closing lines ("xbtoa End ...") start so too.
    {CodeFormat::BtoA, "btoa", 'B', "BtoA / &AtoB", "btoa", ".b2a", "xbtoa", false,
     "application/octet-stream", "Content-Transfer-Encoding: X-btoa", BtoaDecode, BtoaDecode,
     BtoaEncode, kBtoaData, kBtoaFacts},
    // The standard opening line goes on "with BinHex 4.0)"; other encoders
    // put their own words after this much of it.
    {CodeFormat::BinHex, "binhex", 'H', "&Binhex", "BinHex", ".hqx", "(This file must be converted",
     false, "application/mac-binhex40", "Content-Description: \"BinHex encoded by Korvane32 v4.0\"",
     // The header holds the data fork's length in 32 bits.
     BinHexDecode, BinHexDecode, BinHexEncode, kBinHexData, kBinHexFacts, 0xFFFFFFFFull},
    // News readers expect a yEnc body as the text of a plain part. Its bytes
    // are 8-bit, but readers take an "8bit" plain part for text to be saved
    // as it stands; "binary" leaves the body to the yEnc decoder.
    {CodeFormat::Yenc, "yenc", 'Y', "&yEnc", "yEnc", ".yenc", "=ybegin ", true, "text/plain",
     "Content-Transfer-Encoding: binary", YencDecode, YencDecode, YencEncode, kYencData,
     kYencFacts},
}};

}  // namespace

std::span<const FormatRow> FormatTable() { return kRows; }

const FormatRow& FormatOf(CodeFormat format) {
  auto i = static_cast<std::size_t>(format);
  return i < kRows.size() ? kRows[i] : kRows[0];
}

const FormatRow* FormatBySwitchLetter(char letter) {
  char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  for (const FormatRow& row : kRows)
    if (row.switchLetter == upper) return &row;
  return nullptr;
}

const FormatRow* FormatByOptionName(std::string_view name) {
  for (const FormatRow& row : kRows)
    if (row.optionName == name) return &row;
  return nullptr;
}

}  // namespace korv
