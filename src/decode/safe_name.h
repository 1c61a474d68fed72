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
std::string SafeFileName(std::string_view headerName);

}  // namespace korv
