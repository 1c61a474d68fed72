// SPDX-License-Identifier: MIT
// Names taken from encoded input are made safe before they are stored, so that
// an output never lands outside the chosen directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// The longest file name kept, in bytes (NAME_MAX on Linux).
inline constexpr std::size_t kMaxSafeNameBytes = 255;

// The last path component of `headerName` (split on "/" and "\"), without
// control characters (C0, DEL, and the UTF-8 C1 and bidi controls) and
// surrounding blanks, at most kMaxSafeNameBytes bytes.
// "." and ".." (and an empty component) give an empty name.
//
// A name that is no UTF-8 is read in `legacySet`, the set such names were
// written in before UTF-8: Windows-1252 from Windows mailers and posters,
// Mac OS Roman in BinHex. A name in UTF-8 is taken as it is.
std::string SafeFileName(std::string_view headerName, std::string_view legacySet = "windows-1252");

}  // namespace korv
