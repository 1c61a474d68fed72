// SPDX-License-Identifier: MIT
// A message embedded in a TNEF stream, written out as an Internet message
// that any mail program opens: its subject, sender and date as header lines,
// its text as the first part, and each attachment as a part of its own,
// sent as its bytes stand (a message inside it as a message part).
#include <cstdio>
#include <ctime>

#include "decode/tnef.h"

namespace korv {
namespace {

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || c < 0x20) return false;
  return true;
}

// A header value: as it is when plain ASCII, else one encoded word of
// UTF-8 (Q-encoded; a line break or other control character is never kept).
std::string HeaderText(const std::string& value) {
  if (IsAscii(value)) return value;
  std::string out = "=?UTF-8?Q?";
  for (unsigned char c : value) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '_';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      out += hex;
    }
  }
  return out + "?=";
}

// A file name parameter: quoted when plain ASCII, else in UTF-8 with
// percent escapes.
std::string NameParameter(const char* key, const std::string& name) {
  std::string plain;
  bool ascii = true;
  for (unsigned char c : name) {
    if (c >= 0x80 || c < 0x20 || c == 0x7F) ascii = false;
    if (c == '"' || c == '\\') plain += '\\';
    plain += static_cast<char>(c);
  }
  if (ascii) return std::string(key) + "=\"" + plain + "\"";
  std::string out = std::string(key) + "*=UTF-8''";
  for (unsigned char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
        c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string DateHeader(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return std::string();
  char text[64];
  if (std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm) == 0)
    return std::string();
  return text;
}

// A MIME type as a header may hold it; anything else is no type.
std::string SafeType(const std::string& type) {
  if (type.empty() || type.find('/') == std::string::npos) return "application/octet-stream";
  for (unsigned char c : type)
    if (c <= ' ' || c >= 0x7F || c == ';' || c == '"') return "application/octet-stream";
  return type;
}

bool WriteMessage(ByteSource& source, TnefRange stream, Output& out, unsigned depth,
                  bool& damaged) {
  char boundary[48];
  std::snprintf(boundary, sizeof boundary, "=_tnef_%u_%llx_%llx", depth,
                static_cast<unsigned long long>(stream.offset),
                static_cast<unsigned long long>(stream.length));
  TnefMessage message;
  bool ok = true;
  bool started = false;
  // The message's own values come before its attachments: the header and
  // the text are written when the first attachment, or the end, is met.
  auto start = [&] {
    if (started) return ok;
    started = true;
    std::string head;
    if (!message.sender.empty()) head += "From: " + HeaderText(message.sender) + "\r\n";
    head += "Subject: " + HeaderText(message.subject) + "\r\n";
    if (message.sent) {
      const std::string date = DateHeader(*message.sent);
      if (!date.empty()) head += "Date: " + date + "\r\n";
    }
    head += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
            std::string(boundary) + "\"\r\n\r\n--" + boundary +
            "\r\nContent-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n";
    ok = out.Write(head) &&
         (!message.text || CopyTnefText(source, *message.text, message.charset, out)) &&
         out.Write("\r\n");
    return ok;
  };
  std::string why;
  const bool read = ReadTnef(
      source, stream, message,
      [&](const TnefAttachment& a) {
        if (!start()) return false;
        if (!a.data) return true;
        if (a.damaged) damaged = true;
        std::string part = "--" + std::string(boundary) + "\r\n";
        const bool inner = a.embedded && depth + 1 < kTnefDepthLimit;
        if (inner) {
          part += "Content-Type: message/rfc822\r\n\r\n";
        } else {
          part += "Content-Type: " + SafeType(a.mimeTag) + "; " + NameParameter("name", a.Name()) +
                  "\r\nContent-Disposition: attachment; " + NameParameter("filename", a.Name()) +
                  "\r\nContent-Transfer-Encoding: binary\r\n\r\n";
        }
        ok = out.Write(part) &&
             (inner ? WriteMessage(source, *a.data, out, depth + 1, damaged)
                    : CopyTnefRange(source, *a.data, out)) &&
             out.Write("\r\n");
        return ok;
      },
      why);
  if (!read || !message.damage.empty()) damaged = true;
  return start() && out.Write("--" + std::string(boundary) + "--\r\n") && !out.Failed();
}

}  // namespace

bool WriteTnefMessage(ByteSource& source, TnefRange stream, Output& out, bool& damaged) {
  damaged = false;
  return WriteMessage(source, stream, out, 0, damaged);
}

}  // namespace korv
