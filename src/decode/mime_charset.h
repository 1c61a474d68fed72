// SPDX-License-Identifier: MIT
// Text in the character sets that mail names are written in, turned into
// UTF-8 so that a name means the same on disk as in the sender's mailer.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// Appends `bytes`, written in `charset` (compared without regard to case),
// to `out` as UTF-8. UTF-8, US-ASCII, ISO-8859-1, ISO-8859-15 and
// Windows-1252 are converted here, any other set the C library knows by its
// converter; bytes of a set it doesn't know, or that are no text in their
// set, are kept as they are.
void AppendAsUtf8(std::string_view charset, std::string_view bytes, std::string& out);

// As AppendAsUtf8, but what can't be read in `charset` is replaced by U+FFFD
// and only that: bytes that are no text in it, and every byte above 0x7F in a
// set nobody here knows (its ASCII is kept). For encoded words, which name
// their set word by word, so that one bad word spoils only itself.
void AppendAsUtf8Replacing(std::string_view charset, std::string_view bytes, std::string& out);

}  // namespace korv
