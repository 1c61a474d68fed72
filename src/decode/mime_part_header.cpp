// SPDX-License-Identifier: MIT
#include "decode/mime_part_header.h"

#include <cstdlib>

#include "decode/scan_text.h"

namespace korv {
namespace {

// A field body longer than this is cut; names and parameters fit many times over.
constexpr std::size_t kMaxFieldBytes = 16384;

// A carriage return counts as blank here, so a line holding only spaces and the "\r" of a CRLF
// ending is still seen as empty by IsContinuation.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Types are compared exactly, so each `type` must be in lower case; `ext` brings its own dot.
struct Extension {
  std::string_view type;
  std::string_view ext;
};

// The types mail carries without a name most often: inline images above all.
constexpr Extension kExtensions[] = {
    {"image/gif", ".gif"},
    {"image/jpeg", ".jpg"},
    {"image/jpg", ".jpg"},
    {"image/pjpeg", ".jpg"},
    {"image/png", ".png"},
    {"image/bmp", ".bmp"},
    {"image/tiff", ".tif"},
    {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"},
    {"image/x-icon", ".ico"},
    {"audio/mpeg", ".mp3"},
    {"audio/wav", ".wav"},
    {"audio/x-wav", ".wav"},
    {"audio/ogg", ".ogg"},
    {"video/mp4", ".mp4"},
    {"video/mpeg", ".mpg"},
    {"application/pdf", ".pdf"},
    {"application/zip", ".zip"},
    {"application/gzip", ".gz"},
    {"application/x-gzip", ".gz"},
    {"application/x-tar", ".tar"},
    {"application/msword", ".doc"},
    {"application/rtf", ".rtf"},
    {"application/postscript", ".ps"},
    {"application/pgp-signature", ".asc"},
    {"application/pkcs7-signature", ".p7s"},
    {"application/x-pkcs7-signature", ".p7s"},
    {"message/rfc822", ".eml"},
    {"text/plain", ".txt"},
    {"text/html", ".html"},
    {"text/calendar", ".ics"},
};

}  // namespace

// The name must be one or more visible ASCII characters, with blanks allowed only between it and
// the colon: "Subject : x" passes, while ": x" and "Dear Bob: hi" fail, the latter because "B"
// follows the blank instead of a colon.
bool MimePartHeader::IsFieldLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] > ' ' && line[i] < 0x7F && line[i] != ':') ++i;
  if (i == 0) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i < line.size() && line[i] == ':';
}

bool MimePartHeader::IsContinuation(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
  for (char c : line)
    if (!IsBlank(c)) return true;
  return false;
}

// As a new header, but keeping the strings' memory: every field line
// outside a header block opens one, so prose passes here often.
void MimePartHeader::Clear() {
  // A field still being collected is dropped unread; call EndField first if it is wanted.
  collecting_ = Field::None;
  body_.clear();
  haveType_ = haveDisposition_ = haveEncoding_ = haveSubject_ = false;
  for (MimeFieldValue* v : {&type_, &disposition_}) {
    v->value.clear();
    v->params.clear();
  }
  encoding_.clear();
  subject_.clear();
  md5_.clear();
}

void MimePartHeader::AddField(std::string_view line) {
  // This must come before the tests below: a field is marked as had only once it is read, so a
  // second Content-Type right after the first would otherwise replace it.
  EndField();
  // Expects a line that IsFieldLine accepts, so that there is a colon to end the name.
  const std::size_t colon = line.find(':');
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  // The first of each field counts.
  if (EqualsNoCase(name, "Content-Type") && !haveType_) {
    collecting_ = Field::Type;
  } else if (EqualsNoCase(name, "Content-Disposition") && !haveDisposition_) {
    collecting_ = Field::Disposition;
  } else if (EqualsNoCase(name, "Content-Transfer-Encoding") && !haveEncoding_) {
    collecting_ = Field::Encoding;
  } else if (EqualsNoCase(name, "Subject") && !haveSubject_) {
    collecting_ = Field::Subject;
  } else if (EqualsNoCase(name, "Content-MD5") && md5_.empty()) {
    // There is no flag for this field: an empty Content-MD5 leaves room for a later one, whereas
    // an empty Subject still counts as the first.
    collecting_ = Field::Md5;
  } else {
    // EndField has left `collecting_` at None, so continuation lines of a field not wanted here
    // are dropped too.
    return;
  }
  body_.assign(line.substr(colon + 1).substr(0, kMaxFieldBytes));
}

void MimePartHeader::AddContinuation(std::string_view line) {
  // The size test also keeps the subtraction below from wrapping: with 16380 bytes held, a line of
  // 10 adds its first 4.
  if (collecting_ == Field::None || body_.size() >= kMaxFieldBytes) return;
  // Unfolding removes only the line break; the blank that opens the line stays.
  body_.append(line.substr(0, kMaxFieldBytes - body_.size()));
}

// Until this runs, the getters don't show the field being collected, so the last field of a block
// needs it as well. Calling it again does nothing.
void MimePartHeader::EndField() {
  switch (collecting_) {
    case Field::None:
      return;
    case Field::Type:
      type_ = ParseMimeField(body_);
      haveType_ = true;
      break;
    case Field::Disposition:
      disposition_ = ParseMimeField(body_);
      haveDisposition_ = true;
      break;
    case Field::Encoding:
      // Only the leading token is kept, already in lower case, which lets the encoding tests
      // compare exactly.
      encoding_ = ParseMimeField(body_).value;
      haveEncoding_ = true;
      break;
    case Field::Subject:
      subject_.assign(Trim(body_));
      haveSubject_ = true;
      break;
    case Field::Md5:
      // Not put in lower case like the encoding, since case matters in Base64.
      md5_.assign(Trim(body_));
      break;
  }
  collecting_ = Field::None;
  body_.clear();
}

std::optional<std::string> MimePartHeader::Name() const {
  for (auto [field, param] : {std::pair{&disposition_, "filename"}, std::pair{&type_, "name"}}) {
    // An empty value counts as none: with filename="" in the disposition and name="a.gif" in the
    // type, the result is "a.gif".
    std::optional<std::string> v = ParamValue(*field, param);
    if (v && !v->empty()) return v;
  }
  return std::nullopt;
}

bool MimePartHeader::IsUuencode() const {
  return encoding_ == "x-uuencode" || encoding_ == "x-uue" || encoding_ == "uuencode" ||
         encoding_ == "x-uu";
}

bool MimePartHeader::IsUnencoded() const {
  // An encoding that is not recognised is not taken as unencoded.
  return encoding_.empty() || encoding_ == "7bit" || encoding_ == "8bit" || encoding_ == "binary";
}

bool MimePartHeader::IsContainer() const {
  return type_.value.starts_with("multipart/") || type_.value.starts_with("message/");
}

bool MimePartHeader::IsBinHexType() const {
  const std::string& t = type_.value;
  return t.starts_with("application/") && t.find("binhex") != std::string::npos;
}

std::string MimePartHeader::Boundary() const {
  if (!type_.value.starts_with("multipart/")) return {};
  return ParamValue(type_, "boundary").value_or(std::string());
}

// A missing type counts as text. Neither Name() nor IsContainer() is consulted, so a named
// image/png and a multipart/mixed both give true; the caller has to rule those out.
bool MimePartHeader::IsUnnamedAttachment() const {
  const std::string& t = type_.value;
  const bool text = t.empty() || t.starts_with("text/");
  return !text || disposition_.value == "attachment";
}

// On false the arguments are left untouched. On true `total` is still written only if the header
// gives one, so the caller should set it beforehand.
bool MimePartHeader::PartialParams(std::string& id, uint32_t& number, uint32_t& total) const {
  if (type_.value != "message/partial") return false;
  std::optional<std::string> i = ParamValue(type_, "id");
  std::optional<std::string> n = ParamValue(type_, "number");
  std::optional<std::string> t = ParamValue(type_, "total");
  if (!i || !n) return false;
  const auto count = [](const std::string& s) {
    // Reading stops at the first character that is no digit: "3x" gives 3, and text without a
    // leading number gives 0, which is then treated as part 0.
    return static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
  };
  const uint32_t num = count(*n);
  // Only the last part must give the total; part 1 without one is still
  // part 1. Part "0" names no place and needs a total to be a part at all.
  if (num == 0 && !t) return false;
  id = *i;
  number = num;
  if (t) total = count(*t);
  return true;
}

std::string GeneratedName(std::string_view type) {
  // The match is exact, so "text/plain" gives "attachment.txt", while an empty type falls through
  // to ".bin".
  for (const Extension& e : kExtensions)
    if (e.type == type) return "attachment" + std::string(e.ext);
  return "attachment.bin";
}

}  // namespace korv
