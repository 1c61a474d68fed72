// SPDX-License-Identifier: MIT
#include "gui/file_details.h"

#include <vector>

#include "codecs/format_table.h"
#include "gui/file_survey.h"

namespace korv {

namespace {

std::string PartsText(const SurveyedSection& s) {
  std::string text = std::to_string(s.parts.size()) + "/" + std::to_string(s.total) + " parts, ";
  if (s.Complete()) return text + "complete";
  if (s.total == 0) return text + "missing (total unknown)";
  text += "missing";
  const char* sep = " ";
  const std::vector<uint32_t> missing = s.Missing();
  for (uint32_t n : missing) {
    text += sep + std::to_string(n);
    sep = ",";
  }
  if (s.MissingCount() > missing.size())
    text += " (+" + std::to_string(s.MissingCount() - missing.size()) + " more)";
  return text;
}

}  // namespace

std::string DescribeFile(const std::string& path, const FileSurvey& survey) {
  std::string text = path + "\n";
  if (survey.stamp.exists) text += std::to_string(survey.stamp.size) + " bytes\n";
  text += "\n";
  if (survey.converted)
    return text + "Old Mac line ends (a CR alone): the file is converted when decoded.";
  // A file that can't be read says why; one that holds nothing says so plainly.
  const std::vector<SurveyedSection>& sections = survey.sections;
  if (sections.empty()) return text + (survey.readable ? "No encoded data found." : survey.failure);
  text += sections.size() == 1 ? "1 encoded section:\n"
                               : std::to_string(sections.size()) + " encoded sections:\n";
  for (const SurveyedSection& s : sections) {
    text += "\n";
    if (!s.bare) {
      text += FormatOf(s.format).helpName;
      text += "  " + (s.name.empty() ? std::string("(no name)") : s.name) + "  " + PartsText(s);
    } else {
      text += "TNEF  " + s.name;
    }
    // A container's files, under the names they would be saved as.
    for (const std::string& inner : s.inside) text += "\n    holds  " + inner;
  }
  return text;
}

}  // namespace korv
