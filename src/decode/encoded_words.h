// SPDX-License-Identifier: MIT
// Encoded words in header text ("=?charset?B?...?=", "=?charset?Q?...?="),
// as mailers write non-ASCII names, decoded to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// `text` with every well-formed encoded word replaced by its text in UTF-8;
// white space between two encoded words is dropped. Adjacent words in one
// character set are converted together (a character may be cut between
// them); what can't be converted becomes U+FFFD. Anything else, and a word
// that does not decode, is kept as it stands.
std::string DecodeEncodedWords(std::string_view text);

// Base64 text of a header (an encoded word's, a Content-MD5 value) appended
// to `out` as bytes, up to its first "="; false at a character outside the
// alphabet.
bool DecodeBase64Text(std::string_view text, std::string& out);

}  // namespace korv
