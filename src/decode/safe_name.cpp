// SPDX-License-Identifier: MIT
#include "decode/safe_name.h"

namespace korv {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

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

std::string SafeFileName(std::string_view headerName) {
  // Names from other systems use either separator; only the last component counts.
  std::size_t sep = headerName.find_last_of("/\\");
  if (sep != std::string_view::npos) headerName.remove_prefix(sep + 1);

  std::string name;
  name.reserve(headerName.size());
  for (char ch : headerName) {
    if (!IsControl(static_cast<unsigned char>(ch))) name.push_back(ch);
  }
  TrimBlanks(name);

  if (name.size() > kMaxSafeNameBytes) {
    // Cut on a character boundary so that a UTF-8 name stays valid.
    std::size_t cut = kMaxSafeNameBytes;
    while (cut > 0 && IsUtf8Continuation(static_cast<unsigned char>(name[cut]))) --cut;
    name.resize(cut);
    TrimBlanks(name);
  }
  if (name == "." || name == "..") name.clear();
  return name;
}

}  // namespace korv
