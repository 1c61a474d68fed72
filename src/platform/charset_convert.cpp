// SPDX-License-Identifier: MIT
#include "platform/charset_convert.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace korv {
namespace {

// Only a plain name reaches iconv: "//" would ask it for options, and
// nothing from the input should choose more than which table is used.
bool IsPlainSetName(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (!(std::isalnum(b) && b < 0x80) && c != '-' && c != '_' && c != '.' && c != ':')
      return false;
  }
  return true;
}

// U+FFFD in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Converts `bytes` from `charset` into `out`; with `replace` a byte that is
// no text in the set, or a character cut off at the end, becomes U+FFFD
// instead of failing the whole.
bool Convert(std::string_view charset, std::string_view bytes, std::string& out, bool replace) {
  if (!IsPlainSetName(charset)) return false;
  const std::string name(charset);
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string converted;
  std::string input(bytes);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[256];
  auto drain = [&](char* to) { converted.append(buffer, static_cast<std::size_t>(to - buffer)); };
  bool ok = true;
  while (ok && inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t r = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    const int why = errno;
    drain(to);
    // A full buffer asks for another round; any other stop (a byte that is
    // no text in the set, a character cut off at the end) fails, or is
    // replaced: a wrong byte is passed over, a cut-off end is the last.
    if (r != static_cast<std::size_t>(-1) || why == E2BIG) continue;
    if (!replace) {
      ok = false;
    } else {
      converted += kReplacement;
      const std::size_t skip = why == EILSEQ ? 1 : inLeft;
      in += skip;
      inLeft -= skip;
    }
  }
  if (ok) {
    // Sets with shift states (ISO-2022-JP) may have a last sequence to write.
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    ok = ::iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
    drain(to);
  }
  ::iconv_close(cd);
  if (!ok) return false;
  out += converted;
  return true;
}

}  // namespace

bool ConvertToUtf8(std::string_view charset, std::string_view bytes, std::string& out) {
  return Convert(charset, bytes, out, false);
}

bool ConvertToUtf8Replacing(std::string_view charset, std::string_view bytes, std::string& out) {
  return Convert(charset, bytes, out, true);
}

}  // namespace korv
