// SPDX-License-Identifier: MIT
#include "gui/file_details.h"

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "codecs/format_table.h"
#include "gui/file_survey.h"

namespace korv {

namespace {

// One of the box's fixed texts in the user's language, each %1, %2 ...
// replaced by the argument of its place (a number, a name).
std::string Said(const char* text, const std::string& a = {}, const std::string& b = {}) {
  const QString s = QCoreApplication::translate("korv::FileDetails", text);
  if (s.contains(QLatin1String("%2")))
    return s.arg(QString::fromStdString(a), QString::fromStdString(b)).toStdString();
  if (s.contains(QLatin1String("%1"))) return s.arg(QString::fromStdString(a)).toStdString();
  return s.toStdString();
}

std::string PartsText(const SurveyedSection& s) {
  std::string text = Said("%1/%2 parts, ", std::to_string(s.parts.size()), std::to_string(s.total));
  if (s.Complete()) return text + Said("complete");
  if (s.total == 0) return text + Said("missing (total unknown)");
  text += Said("missing");
  const char* sep = " ";
  const std::vector<uint32_t> missing = s.Missing();
  for (uint32_t n : missing) {
    text += sep + std::to_string(n);
    sep = ",";
  }
  if (s.MissingCount() > missing.size())
    text += Said(" (+%1 more)", std::to_string(s.MissingCount() - missing.size()));
  return text;
}

}  // namespace

std::string DescribeFile(const std::string& path, const FileSurvey& survey) {
  std::string text = path + "\n";
  if (survey.stamp.exists) text += Said("%1 bytes\n", std::to_string(survey.stamp.size));
  text += "\n";
  if (survey.converted)
    return text + Said("Old Mac line ends (a CR alone): the file is converted when decoded.");
  // A file that can't be read says why; one that holds nothing says so plainly.
  const std::vector<SurveyedSection>& sections = survey.sections;
  if (sections.empty())
    return text + (survey.readable ? Said("No encoded data found.") : survey.failure);
  text += sections.size() == 1 ? Said("1 encoded section:\n")
                               : Said("%1 encoded sections:\n", std::to_string(sections.size()));
  for (const SurveyedSection& s : sections) {
    text += "\n";
    if (!s.bare) {
      text += FormatOf(s.format).helpName;
      text += "  " + (s.name.empty() ? Said("(no name)") : s.name) + "  " + PartsText(s);
    } else {
      text += "TNEF  " + s.name;
    }
    // A container's files, under the names they would be saved as.
    for (const std::string& inner : s.inside) text += Said("\n    holds  %1", inner);
  }
  return text;
}

}  // namespace korv
