// SPDX-License-Identifier: MIT
// What one listed file holds, found by the same survey the terminal's --list
// makes: its size and each encoded section with its format, name and parts.
#pragma once

#include <string>

namespace korv {

class CKorvDoc;

// The text of the "File Details" box for this file, read with the
// document's decode settings. Nothing is written.
std::string DescribeFile(const CKorvDoc& doc, const std::string& path);

}  // namespace korv
