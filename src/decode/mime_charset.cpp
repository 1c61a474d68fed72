// SPDX-License-Identifier: MIT
#include "decode/mime_charset.h"

#include <array>
#include <cstdint>

#include "decode/scan_text.h"
#include "platform/charset_convert.h"
#include "util/utf8.h"

namespace korv {
namespace {

enum class Charset { Utf8, Latin1, Latin9, Windows1252, Other };

Charset Identify(std::string_view name) {
  for (std::string_view n : {"utf-8", "utf8"})
    if (EqualsNoCase(name, n)) return Charset::Utf8;
  // US-ASCII text with 8-bit bytes in it is Latin-1 in practice.
  for (std::string_view n :
       {"iso-8859-1", "iso8859-1", "latin1", "latin-1", "l1", "us-ascii", "ascii", "iso_8859-1"})
    if (EqualsNoCase(name, n)) return Charset::Latin1;
  for (std::string_view n : {"iso-8859-15", "iso8859-15", "latin9", "latin-9"})
    if (EqualsNoCase(name, n)) return Charset::Latin9;
  for (std::string_view n : {"windows-1252", "cp1252"})
    if (EqualsNoCase(name, n)) return Charset::Windows1252;
  return Charset::Other;
}

// Windows-1252 0x80..0x9F; 0 where the set leaves a byte undefined (kept as U+0080..).
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// The eight places where ISO-8859-15 differs from ISO-8859-1.
constexpr std::array<std::array<uint32_t, 2>, 8> kLatin9 = {{
    {0xA4, 0x20AC},
    {0xA6, 0x0160},
    {0xA8, 0x0161},
    {0xB4, 0x017D},
    {0xB8, 0x017E},
    {0xBC, 0x0152},
    {0xBD, 0x0153},
    {0xBE, 0x0178},
}};

uint32_t Latin9(uint8_t b) {
  for (const auto& [byte, cp] : kLatin9)
    if (byte == b) return cp;
  return b;
}

void AppendCodePoint(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Mailers label text by a set it outgrew: GB2312 and EUC-KR names are sent
// in the Windows sets built on them (as browsers read them too), and
// Shift_JIS names in Microsoft's, all of which hold the smaller set whole.
std::string_view WiderSet(std::string_view name) {
  for (std::string_view n : {"gb2312", "gb_2312-80", "csgb2312", "chinese", "x-gbk"})
    if (EqualsNoCase(name, n)) return "GBK";
  for (std::string_view n : {"euc-kr", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601",
                             "csksc56011987", "windows-949"})
    if (EqualsNoCase(name, n)) return "CP949";
  for (std::string_view n : {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "csshiftjis"})
    if (EqualsNoCase(name, n)) return "CP932";
  return name;
}

// The sets read here byte by byte, where every byte is a character.
void AppendSingleByteSet(Charset set, std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    uint32_t cp = b;
    if (set == Charset::Latin9) {
      cp = Latin9(b);
    } else if (set == Charset::Windows1252 && b >= 0x80 && b < 0xA0 && kWindows1252High[b - 0x80]) {
      cp = kWindows1252High[b - 0x80];
    }
    AppendCodePoint(cp, out);
  }
}

}  // namespace

void AppendAsUtf8(std::string_view charset, std::string_view bytes, std::string& out) {
  const Charset set = Identify(charset);
  if (set == Charset::Utf8) {
    out.append(bytes);
  } else if (set == Charset::Other) {
    // Any other set the C library knows; bytes it can't read stay as they are.
    if (!ConvertToUtf8(WiderSet(charset), bytes, out)) out.append(bytes);
  } else {
    AppendSingleByteSet(set, bytes, out);
  }
}

void AppendAsUtf8Replacing(std::string_view charset, std::string_view bytes, std::string& out) {
  const Charset set = Identify(charset);
  if (set == Charset::Utf8) {
    AppendUtf8Replacing(bytes, out);
  } else if (set == Charset::Other) {
    if (ConvertToUtf8Replacing(WiderSet(charset), bytes, out)) return;
    for (char ch : bytes) {
      if (static_cast<unsigned char>(ch) < 0x80) {
        out.push_back(ch);
      } else {
        out += kReplacementChar;
      }
    }
  } else {
    AppendSingleByteSet(set, bytes, out);
  }
}

}  // namespace korv
