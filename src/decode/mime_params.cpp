// SPDX-License-Identifier: MIT
#include "decode/mime_params.h"

#include "decode/encoded_words.h"
#include "decode/mime_charset.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// More sections than this in one parameter are not joined; no mailer writes them.
constexpr int kMaxSections = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsToken(char c) { return IsBlank(c) || c == ';' || c == ','; }

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

void SkipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
}

// A quoted string from the opening quote at s[i]; an unclosed one runs to the end.
std::string QuotedString(std::string_view s, std::size_t& i) {
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      break;
    }
    // Only a quote and a backslash are taken as escaped: mailers write
    // Windows paths in quotes with single backslashes.
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) c = s[++i];
    out.push_back(c);
  }
  return out;
}

std::string_view Token(std::string_view s, std::size_t& i, bool stopAtEquals) {
  std::size_t start = i;
  while (i < s.size() && !EndsToken(s[i]) && !(stopAtEquals && s[i] == '=')) ++i;
  return s.substr(start, i - start);
}

// An unquoted value is a token by the rules, but mailers that don't quote
// names write "filename=My File.pdf": blanks inside the value are kept,
// unless what follows them ends it (";", ",", a comment, another
// "name=" or the end of the field).
std::string_view UnquotedValue(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  for (;;) {
    Token(s, i, false);
    if (i >= s.size() || !IsBlank(s[i])) break;
    std::size_t next = i;
    SkipBlanks(s, next);
    if (next >= s.size() || s[next] == ';' || s[next] == ',' || s[next] == '(') break;
    std::size_t after = next;
    Token(s, after, true);
    if (after > next && after < s.size() && s[after] == '=') break;  // another parameter
    i = next;
  }
  return s.substr(start, i - start);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendPercentDecoded(std::string_view s, std::string& out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexDigit(s[i + 1]);
      int lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi << 4 | lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
}

const MimeParam* Find(const MimeFieldValue& field, std::string_view name) {
  for (const MimeParam& p : field.params)
    if (p.name == name) return &p;
  return nullptr;
}

// "charset'language'text": the character set, and the text after the second quote.
// Without both quotes the whole value is the text.
std::string_view SplitCharset(std::string_view value, std::string_view& charset) {
  std::size_t q1 = value.find('\'');
  std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('\'', q1 + 1);
  if (q2 == std::string_view::npos) {
    charset = {};
    return value;
  }
  charset = value.substr(0, q1);
  return value.substr(q2 + 1);
}

}  // namespace

MimeFieldValue ParseMimeField(std::string_view s) {
  MimeFieldValue field;
  std::size_t i = 0;
  SkipBlanks(s, i);
  const std::size_t start = i;
  std::string_view value = Token(s, i, true);
  if (i < s.size() && s[i] == '=') {
    i = start;  // no value before the parameters: "filename=a.gif" alone
  } else {
    field.value = LowerCase(value);
  }
  while (i < s.size()) {
    if (EndsToken(s[i])) {
      ++i;
      continue;
    }
    std::string_view attribute = Token(s, i, true);
    SkipBlanks(s, i);
    if (i >= s.size() || s[i] != '=' || attribute.empty()) {
      if (i < s.size() && s[i] == '=') ++i;
      continue;  // junk, or a value without a name
    }
    ++i;
    SkipBlanks(s, i);
    MimeParam p{LowerCase(attribute), {}};
    if (i < s.size() && s[i] == '"') {
      p.value = QuotedString(s, i);
    } else {
      p.value.assign(UnquotedValue(s, i));
    }
    field.params.push_back(std::move(p));
  }
  return field;
}

std::optional<std::string> ParamValue(const MimeFieldValue& field, std::string_view name) {
  // Most fields the scan meets have no parameters at all: the names below
  // need not be made for them.
  if (field.params.empty()) return std::nullopt;
  const std::string base(name);
  if (const MimeParam* p = Find(field, base + "*")) {
    std::string_view charset;
    std::string_view text = SplitCharset(p->value, charset);
    std::string bytes;
    AppendPercentDecoded(text, bytes);
    std::string out;
    AppendAsUtf8(charset, bytes, out);
    return out;
  }
  // Sections are joined in number order up to the first one missing; only the
  // first may name the character set, and only "*"-marked sections are %-coded.
  // Sections none of which is %-coded are read like a plain value: some
  // writers split a name of encoded words over them (filename*0="=?UTF-8?Q?..").
  std::string bytes;
  std::string_view charset;
  bool any = false;
  bool anyCoded = false;
  for (int n = 0; n < kMaxSections; ++n) {
    const std::string section = base + "*" + std::to_string(n);
    if (const MimeParam* plain = Find(field, section)) {
      bytes += plain->value;
    } else if (const MimeParam* coded = Find(field, section + "*")) {
      std::string_view text = coded->value;
      if (n == 0) text = SplitCharset(text, charset);
      AppendPercentDecoded(text, bytes);
      anyCoded = true;
    } else {
      break;
    }
    any = true;
  }
  if (any && !anyCoded) return DecodeEncodedWords(bytes);
  if (any) {
    std::string out;
    AppendAsUtf8(charset, bytes, out);
    return out;
  }
  if (const MimeParam* p = Find(field, base)) return DecodeEncodedWords(p->value);
  return std::nullopt;
}

}  // namespace korv
