// SPDX-License-Identifier: MIT
#include "decode/encoded_words.h"

#include <cstdint>
#include <cstring>

#include "codecs/decode_tables.h"
#include "decode/mime_charset.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// The -1 for any other character lets DecodeQ test both digits before it combines them.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Never fails: an "=" without two hex digits after it is kept as it stands, so "a=4" stays "a=4",
// while "=E9" becomes the byte 0xE9 (14 << 4 | 9).
bool DecodeQ(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      out.push_back(' ');
    } else if (c == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

// An encoded word's character set and the bytes it carries.
struct Word {
  std::string_view charset;
  std::string bytes;
};

// Reads the encoded word at the start of `text` into `word`; returns its
// length, or 0 when `text` does not start with a well-formed one.
std::size_t ReadWord(std::string_view text, Word& word) {
  if (!text.starts_with("=?")) return 0;
  std::size_t q1 = text.find('?', 2);
  if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return 0;
  std::size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return 0;
  std::string_view charset = text.substr(2, q1 - 2);
  // A language may follow the character set ("utf-8*de").
  charset = charset.substr(0, charset.find('*'));
  const char kind = text[q1 + 1];
  const std::string_view body = text.substr(q1 + 3, end - q1 - 3);
  if (charset.empty() || body.find_first_of(" \t") != std::string_view::npos) return 0;
  word.bytes.clear();
  bool ok = false;
  if (kind == 'B' || kind == 'b') {
    ok = DecodeBase64Text(body, word.bytes);
  } else if (kind == 'Q' || kind == 'q') {
    ok = DecodeQ(body, word.bytes);
  }
  if (!ok) return 0;
  word.charset = charset;
  return end + 2;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool DecodeBase64Text(std::string_view text, std::string& out) {
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    // strchr would also find the alphabet's closing NUL, so a NUL character is ruled out first.
    const char* hit = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    if (!hit) return false;
    bits = bits << 6 | static_cast<uint32_t>(hit - kBase64Alphabet);
    count += 6;
    // At most one byte is ready per character. For "QUI=" (16, 20, 8) the count goes 6, 12, then 4
    // after "A", 10, then 2 after "B"; the last 2 bits are dropped.
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>(bits >> count & 0xFF));
    }
  }
  return true;
}

// Adjacent words of one character set are converted together: a character
// of a multibyte set may be cut between them (mailers that wrap at a byte
// count do so). What can't be converted is replaced, word by word, so that
// one bad word spoils nothing around it.
std::string DecodeEncodedWords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string_view runSet;  // the set of the words not converted yet
  std::string run;          // their bytes
  const auto convert = [&] {
    if (runSet.empty()) return;
    AppendAsUtf8Replacing(runSet, run, out);
    runSet = {};
    run.clear();
  };
  Word word;
  std::size_t i = 0;
  bool afterWord = false;
  while (i < text.size()) {
    if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '?') {
      if (std::size_t used = ReadWord(text.substr(i), word)) {
        if (!EqualsNoCase(word.charset, runSet)) convert();
        runSet = word.charset;
        run += word.bytes;
        i += used;
        afterWord = true;
        continue;
      }
    }
    if (afterWord && IsBlank(text[i])) {
      // Blanks between two encoded words belong to neither.
      std::size_t next = i;
      while (next < text.size() && IsBlank(text[next])) ++next;
      Word probe;
      if (ReadWord(text.substr(next), probe) > 0) {
        i = next;
        continue;
      }
    }
    convert();
    afterWord = false;
    out.push_back(text[i]);
    ++i;
  }
  convert();
  return out;
}

}  // namespace korv
