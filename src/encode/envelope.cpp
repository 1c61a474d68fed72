// SPDX-License-Identifier: MIT
#include "encode/envelope.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/decode_tables.h"
#include "codecs/format_table.h"
#include "util/utf8.h"

namespace korv {

std::string MakeBoundary(Random& random, const Clock& clock) {
  // All arithmetic is unsigned 32-bit and wraps, so the number depends only on
  // the generator and the clock.
  const uint32_t r1 = static_cast<uint32_t>(random.Next());
  const uint32_t r2 = static_cast<uint32_t>(random.Next());
  const LocalTime now = clock.Now();
  const uint32_t a = static_cast<uint32_t>(random.Next()) + (r1 << 16);
  const uint32_t s = static_cast<uint32_t>(now.second);
  const uint32_t b = static_cast<uint32_t>(random.Next()) + (r2 << 16);
  const uint32_t m = static_cast<uint32_t>(now.minute);
  const uint32_t p = s * a;
  const uint32_t q = m * b;
  const uint32_t number = q + (p ^ q);

  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%lu", now.year, now.month, now.day,
                now.hour, now.minute, now.second, static_cast<unsigned long>(number));
  return text;
}

std::string QuotedName(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  for (char c : name) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted;
}

namespace {

// Header fields are ASCII: a name with any other byte goes into them encoded.
bool NeedsEncoding(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Base64 of a few bytes, padded with '='.
void AppendBase64(std::string_view bytes, std::string& out) {
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t k = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (std::size_t j = 0; j < 3; ++j)
      v = v << 8 | (j < k ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    for (std::size_t j = 0; j < 4; ++j)
      out.push_back(j <= k ? kBase64Alphabet[v >> (18 - 6 * j) & 63] : '=');
  }
}

// The name as encoded words ("=?UTF-8?B?...?="), each of at most 75
// characters, with a blank between them, which readers drop.
std::string EncodedWords(std::string_view name) {
  constexpr std::size_t kWordBytes = 45;  // 60 Base64 characters
  std::string words;
  for (std::size_t at = 0; at < name.size();) {
    std::size_t end = std::min(name.size(), at + kWordBytes);
    if (end < name.size()) end = std::max(CharacterStart(name, end), at + 1);
    if (!words.empty()) words += ' ';
    words += "=?UTF-8?B?";
    AppendBase64(name.substr(at, end - at), words);
    words += "?=";
    at = end;
  }
  return words;
}

// RFC 2231 sections of `param` for the name, each on a line of its own:
// "filename*=UTF-8''..." when it fits, else "filename*0*=UTF-8''...;" and
// further numbered sections. Letters, digits and a few marks go as they
// are, every other byte as %XX.
std::string ExtendedParam(std::string_view param, std::string_view name) {
  constexpr std::size_t kSectionChars = 60;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::vector<std::string> sections(1);
  for (std::size_t at = 0; at < name.size();) {
    std::size_t next = at + 1;  // past the character at `at`
    while (next < name.size() && IsUtf8Continuation(static_cast<unsigned char>(name[next]))) ++next;
    std::string piece;
    for (std::size_t i = at; i < next; ++i) {
      const auto b = static_cast<unsigned char>(name[i]);
      const bool plain = b < 0x80 && b != 0 && (std::isalnum(b) || std::strchr("!#$&+-.^_`|~", b));
      if (plain) {
        piece.push_back(static_cast<char>(b));
      } else {
        piece += '%';
        piece += kHex[b >> 4];
        piece += kHex[b & 15];
      }
    }
    if (sections.back().size() + piece.size() > kSectionChars && !sections.back().empty())
      sections.emplace_back();
    sections.back() += piece;
    at = next;
  }
  std::string text;
  for (std::size_t n = 0; n < sections.size(); ++n) {
    text += "\r\n ";
    text += param;
    if (sections.size() > 1) {
      text += '*';
      text += std::to_string(n);
    }
    text += "*=";
    if (n == 0) text += "UTF-8''";
    text += sections[n];
    if (n + 1 < sections.size()) text += ';';
  }
  return text;
}

}  // namespace

bool WriteMimeHeader(Output& output, std::string_view boundary, const MailHeaders& mail) {
  std::string text;
  auto field = [&text](const char* label, const std::string& value) {
    if (value.empty()) return;
    text += label;
    text += ": ";
    text += value;
    text += "\r\n";
  };
  field("From", mail.from);
  field("To", mail.to);
  field("Cc", mail.cc);
  field("Subject", NeedsEncoding(mail.subject) ? EncodedWords(mail.subject) : mail.subject);
  text += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"qz";
  text += boundary;
  text += "\"\r\n\r\n";
  return output.Write(text);
}

bool WritePartHeaders(Output& output, std::string_view boundary, std::string_view name,
                      CodeFormat format) {
  std::string text = "--qz";
  text += boundary;
  text += "\r\n";
  const FormatRow& row = FormatOf(format);
  // A name beyond ASCII goes as encoded words in the type's name, which
  // older mailers read, and as RFC 2231 sections in the disposition.
  const bool encode = NeedsEncoding(name);
  const std::string quoted = encode ? EncodedWords(name) : QuotedName(name);
  text += "Content-Type: ";
  text += row.contentType;
  text += "; name=\"";
  text += quoted;
  text += "\"\r\n";
  text += row.partHeader;
  text += "\r\n";
  if (encode) {
    text += "Content-Disposition: attachment;";
    text += ExtendedParam("filename", name);
    text += "\r\n\r\n";
  } else {
    text += "Content-Disposition: attachment; filename=\"";
    text += quoted;
    text += "\"\r\n\r\n";
  }
  return output.Write(text);
}

bool WriteClosingBoundary(Output& output, std::string_view boundary) {
  std::string text = "--qz";
  text += boundary;
  text += "--\r\n";
  return output.Write(text);
}

}  // namespace korv
