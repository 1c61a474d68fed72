// SPDX-License-Identifier: MIT
// Text in any character set the C library's converter knows (iconv), turned
// into UTF-8: the sets of names in Chinese, Japanese, Korean and Cyrillic
// mail (GBK, Shift_JIS, ISO-2022-JP, EUC-KR, KOI8-R, Windows-1251, ...).
#pragma once

#include <string>
#include <string_view>

namespace korv {

// Appends `bytes`, written in `charset`, to `out` as UTF-8. False, with `out`
// untouched, when the set is unknown, its name is not a plain set name
// (letters, digits, '-', '_', '.', ':'), or the bytes are not text in it.
bool ConvertToUtf8(std::string_view charset, std::string_view bytes, std::string& out);

// As ConvertToUtf8, but a byte that is no text in the set, and a character
// cut off at the end, become U+FFFD and the rest is converted. False, with
// `out` untouched, only when the set is unknown or its name not plain.
bool ConvertToUtf8Replacing(std::string_view charset, std::string_view bytes, std::string& out);

}  // namespace korv
