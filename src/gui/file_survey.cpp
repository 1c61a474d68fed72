// SPDX-License-Identifier: MIT
#include "gui/file_survey.h"

#include <QFileInfo>

#include "host/operation_ui.h"
#include "platform/files.h"
#include "util/line_ends.h"

namespace korv {

namespace {

// Asks nothing and shows nothing: the first message, the reason a file could
// not be read, is kept. Each pump looks at `stop`, so that a long scan ends
// soon after it is no longer wanted.
class QuietUi : public OperationUi {
 public:
  explicit QuietUi(const std::atomic<bool>& stop) : stop_(stop) {}
  Answer ShowMessage(const Message& m) override {
    if (failure.empty()) failure = m.text;
    return Answer::Ok;
  }
  void Attach(RunState* state) override { state_ = state; }
  void SetStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void PumpMessages() override {
    if (state_ != nullptr && stop_.load(std::memory_order_relaxed)) state_->RequestAbort();
  }
  void Repaint() override {}
  void OperationFinished(std::string_view) override {}
  std::string failure;

 private:
  const std::atomic<bool>& stop_;
  RunState* state_ = nullptr;
};

}  // namespace

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  const QFileInfo info(QString::fromStdString(path));
  FileKey key;
  if (!info.exists() || !KeyOfFile(path, key)) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<uint64_t>(info.size());
  stamp.modified = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
  stamp.device = key.device;
  stamp.inode = key.inode;
  return stamp;
}

FileSurvey SurveyFile(const DecodeOptions& options, const std::string& path,
                      const std::atomic<bool>& stop) {
  FileSurvey survey;
  survey.stamp = StampOf(path);
  if (NeedsConversion(path)) {
    survey.readable = true;
    survey.converted = true;
    return survey;
  }
  const FileList files{path};
  DecodeOptions o = options;
  o.Files = &files;
  o.SourceNames = nullptr;
  QuietUi ui(stop);
  survey.sections = SurveySections(o, ui);
  survey.failure = std::move(ui.failure);
  survey.readable = survey.stamp.exists && QFileInfo(QString::fromStdString(path)).isReadable();
  return survey;
}

}  // namespace korv
