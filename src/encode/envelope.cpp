// SPDX-License-Identifier: MIT
#include "encode/envelope.h"

#include <cstdint>
#include <cstdio>

#include "codecs/format_table.h"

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

bool WriteMimeHeader(Output& output, std::string_view boundary) {
  std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"qz";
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
  const std::string quoted = QuotedName(name);
  text += "Content-Type: ";
  text += row.contentType;
  text += "; name=\"";
  text += quoted;
  text += "\"\r\n";
  text += row.partHeader;
  text += "\r\n";
  text += "Content-Disposition: attachment; filename=\"";
  text += quoted;
  text += "\"\r\n\r\n";
  return output.Write(text);
}

bool WriteClosingBoundary(Output& output, std::string_view boundary) {
  std::string text = "--qz";
  text += boundary;
  text += "--\r\n";
  return output.Write(text);
}

}  // namespace korv
