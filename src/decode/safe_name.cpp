// SPDX-License-Identifier: MIT
#include "decode/safe_name.h"

#include "decode/mime_charset.h"
#include "util/utf8.h"

namespace korv {
namespace {

// The longest extension, dot included, that a cut name keeps.
constexpr std::size_t kMaxKeptExtension = 16;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the UTF-8 form of a C1 control (U+0080 to U+009F) or a bidi
// control (U+202A to U+202E, U+2066 to U+2069) at the start of `s`, else 0.
// Neither belongs in a file name: one is invisible, the other reorders how
// the rest of the name is shown ("gpj.exe" shown as "exe.jpg").
std::size_t InvisibleControlLength(std::string_view s) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() >= 2 && at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) return 2;
  if (s.size() >= 3 && at(0) == 0xE2) {
    if (at(1) == 0x80 && at(2) >= 0xAA && at(2) <= 0xAE) return 3;
    if (at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) return 3;
  }
  return 0;
}

void TrimBlanks(std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, first);
}

}  // namespace

std::string SafeFileName(std::string_view headerName, std::string_view legacySet) {
  std::string converted;
  if (!IsUtf8(headerName)) {
    AppendAsUtf8(legacySet, headerName, converted);
    headerName = converted;
  }
  // Names from other systems use either separator; only the last component counts.
  std::size_t sep = headerName.find_last_of("/\\");
  if (sep != std::string_view::npos) headerName.remove_prefix(sep + 1);

  std::string name;
  name.reserve(headerName.size());
  for (std::size_t i = 0; i < headerName.size(); ++i) {
    if (std::size_t skip = InvisibleControlLength(headerName.substr(i))) {
      i += skip - 1;
    } else if (!IsControl(static_cast<unsigned char>(headerName[i]))) {
      name.push_back(headerName[i]);
    }
  }
  TrimBlanks(name);

  if (name.size() > kMaxSafeNameBytes) {
    // The stem is shortened and a short extension kept, so that the file
    // still opens with the program its type calls for.
    std::string extension;
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxKeptExtension) {
      extension = name.substr(dot);
      name.resize(dot);
    }
    // Cut on a character boundary so that a UTF-8 name stays valid.
    name.resize(CharacterStart(name, kMaxSafeNameBytes - extension.size()));
    TrimBlanks(name);
    name += extension;
  }
  if (name == "." || name == "..") name.clear();
  return name;
}

}  // namespace korv
