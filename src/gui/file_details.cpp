// SPDX-License-Identifier: MIT
#include "gui/file_details.h"

#include <QFileInfo>
#include <vector>

#include "app/document.h"
#include "app/run_options.h"
#include "codecs/format_table.h"
#include "decode/section_survey.h"
#include "host/operation_ui.h"
#include "util/line_ends.h"

namespace korv {

namespace {

// The survey runs on the window's own thread and asks nothing; the first
// message, the reason a file could not be read, is kept for the box.
class QuietUi : public OperationUi {
 public:
  Answer ShowMessage(const Message& m) override {
    if (failure.empty()) failure = m.text;
    return Answer::Ok;
  }
  void Attach(RunState*) override {}
  void SetStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void PumpMessages() override {}
  void Repaint() override {}
  void OperationFinished(std::string_view) override {}
  std::string failure;
};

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

std::string DescribeFile(const CKorvDoc& doc, const std::string& path) {
  std::string text = path + "\n";
  const QFileInfo info(QString::fromStdString(path));
  if (info.isFile()) text += std::to_string(info.size()) + " bytes\n";
  text += "\n";
  if (NeedsConversion(path))
    return text + "Old Mac line ends (a CR alone): the file is converted when decoded.";

  const Settings& settings = doc.GetSettings();
  const FileList files{path};
  DecodeOptions o = DecodeOptionsFrom(settings);
  o.tables = &doc.Tables();
  o.Files = &files;
  QuietUi ui;
  const std::vector<SurveyedSection> sections = SurveySections(o, ui);
  // A file that can't be read says why; one that holds nothing says so plainly.
  if (sections.empty()) return text + (info.isReadable() ? "No encoded data found." : ui.failure);
  text += sections.size() == 1 ? "1 encoded section:\n"
                               : std::to_string(sections.size()) + " encoded sections:\n";
  for (const SurveyedSection& s : sections) {
    text += "\n";
    text += FormatOf(s.format).helpName;
    text += "  " + (s.name.empty() ? std::string("(no name)") : s.name) + "  " + PartsText(s);
  }
  return text;
}

}  // namespace korv
