// SPDX-License-Identifier: MIT
// The text of the "File Details" box: what one listed file holds, as its
// survey found it (its size and each encoded section with its format, name
// and parts). Nothing is read here.
#pragma once

#include <string>

namespace korv {

struct FileSurvey;

std::string DescribeFile(const std::string& path, const FileSurvey& survey);

}  // namespace korv
