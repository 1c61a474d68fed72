// SPDX-License-Identifier: MIT
#include "codecs/decode_tables.h"

#include <cstring>

namespace korv {

namespace {
void Fill(DecodeTable& table, const char* alphabet) {
  table.fill(0);
  for (int i = 0; alphabet[i] != '\0'; ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
}
}  // namespace

void BuildDecodeTables(DecodeTables& t) {
  Fill(t.base64, kBase64Alphabet);
  // UU reads space (not only the grave accent) as 0: older encoders wrote it.
  t.uu.fill(0);
  for (int c = 32; c <= 95; ++c) t.uu[c] = static_cast<uint8_t>(c - 32);
  Fill(t.xx, kXxAlphabet);
  Fill(t.binhex, kBinHexAlphabet);
}

}  // namespace korv
