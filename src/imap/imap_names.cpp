// SPDX-License-Identifier: MIT
#include "imap/imap_names.h"

namespace korv {

namespace {

// The code points of `text`, read as UTF-8; a byte that starts no sequence
// stands for itself.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: 0xc3 falls in the 0xc0 range, so one
    // more byte follows and the low five bits are kept. A stray 0x80 to 0xbf gets none and passes
    // through as its own value.
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    uint32_t cp = more == 3 ? b & 0x07u : more == 2 ? b & 0x0fu : more == 1 ? b & 0x1fu : b;
    // A sequence cut off by the end of the text yields its lead byte alone, so the loop below
    // never reads past the end.
    if (i + static_cast<std::size_t>(more) >= text.size()) {
      more = 0;
      cp = b;
    }
    for (int k = 1; k <= more; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3fu);
    out.push_back(cp);
    i += 1 + static_cast<std::size_t>(more);
  }
  return out;
}

// Takes each unit high byte first and emits six bits at a time, with ',' in place of '/' and no
// '=' padding. The single unit 0x00fc splits into 000000, 001111 and 1100, giving "APw".
void AppendModifiedBase64(const std::vector<uint16_t>& units, std::string& out) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
  uint32_t bits = 0;
  int count = 0;
  for (uint16_t u : units) {
    for (int shift = 8; shift >= 0; shift -= 8) {
      bits = (bits << 8) | ((u >> shift) & 0xffu);
      count += 8;
      while (count >= 6) {
        count -= 6;
        out += kAlphabet[(bits >> count) & 0x3f];
      }
    }
  }
  // Leftover bits are padded with zeros on the right: 1100 becomes 110000, index 48, 'w'.
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3f];
}

}  // namespace

std::string QuotedMailbox(const std::string& name) {
  std::string wire;
  std::vector<uint16_t> pending;
  // Neighbouring characters outside printable ASCII collect in `pending` and share one "&...-"
  // run, which closes before the next printable one.
  auto flush = [&] {
    if (pending.empty()) return;
    wire += '&';
    AppendModifiedBase64(pending, wire);
    wire += '-';
    pending.clear();
  };
  for (uint32_t cp : CodePoints(name)) {
    if (cp >= 0x20 && cp <= 0x7e) {
      flush();
      wire += static_cast<char>(cp);
      if (cp == '&') wire += '-';
    } else if (cp >= 0x10000) {
      // UTF-16 needs a surrogate pair here: U+1F600 leaves 0xf600, giving 0xd83d and 0xde00.
      cp -= 0x10000;
      pending.push_back(static_cast<uint16_t>(0xd800 + (cp >> 10)));
      pending.push_back(static_cast<uint16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      pending.push_back(static_cast<uint16_t>(cp));
    }
  }
  // A name that ends outside ASCII still has units waiting.
  flush();
  std::string quoted = "\"";
  for (char c : wire) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Each pass extends j while the next UID is exactly one higher, so 7, 8, 10 gives "7:8,10". An
// empty range gives an empty string.
std::string UidSet(const std::vector<uint32_t>& uids, std::size_t first, std::size_t last) {
  std::string set;
  for (std::size_t i = first; i < last;) {
    std::size_t j = i;
    while (j + 1 < last && uids[j + 1] == uids[j] + 1) ++j;
    if (!set.empty()) set += ',';
    set += std::to_string(uids[i]);
    if (j > i) set += ':' + std::to_string(uids[j]);
    i = j + 1;
  }
  return set;
}

}  // namespace korv
