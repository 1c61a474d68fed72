// SPDX-License-Identifier: MIT
// The progress dialog both operations run in (decode resource 139, encode 140):
// "&Cancel/Skip to Next File", the abort button, the 35-step bar and the status
// line. It starts its operation from a queued call once it is on screen, and
// its buttons only set the operation's flags, which the operation reads while
// it pumps events. A run over several files also shows which file of how
// many it is at, a bar over all of them and the bytes and time left.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/pump_throttle.h"
#include "host/operation_ui.h"
#include "host/run_state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace korv {

class ElidedLabel;
class UiSeam;

class ProgressDialog : public QDialog, public OperationUi {
  Q_OBJECT

 public:
  ProgressDialog(QWidget* parent, UiSeam& seam, const QString& caption, const QString& abortText,
                 bool closeOnDone);
  ~ProgressDialog() override;

  // OperationUi
  void Attach(RunState* state) override { state_ = state; }
  void SetStatus(std::string_view text) override;
  void SetProgress(int position, int range) override;
  void SetInput(std::size_t index, std::size_t count) override;
  void PumpMessages() override;
  void PumpAllMessages() override;
  void Repaint() override;
  void OperationFinished(std::string_view finalStatus) override;
  Answer ShowMessage(const Message& message) override;

  bool LastRunFailed() const { return failed_; }
  // The operation's last status: the summary of the run once it ended.
  const std::string& FinalStatus() const { return finalStatus_; }
  UiSeam& Seam() { return seam_; }

 protected:
  // Runs the whole operation; returns whether it failed.
  virtual bool RunOperation() = 0;
  // The files the operation reads, in order: with more than one, the
  // dialog shows the run's overall progress too.
  void SetInputs(const std::vector<std::string>& paths);
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void reject() override;  // Escape: as the second button

 private:
  void Start();
  void SkipPressed();
  void SecondPressed();
  // The status last set, drawn at the next pump (or before a question).
  void ShowStatus();
  // The overall bar and its texts, at most ten times a second
  // unless `now`.
  void ShowOverall(bool now);

  UiSeam& seam_;
  bool closeOnDone_;
  QPushButton* skip_;
  QPushButton* abort_;
  QProgressBar* bar_;
  ElidedLabel* status_;
  std::string pendingStatus_;
  bool statusPending_ = false;
  bool countPending_ = false;
  QWidget* overallRow_;
  QLabel* fileCount_;
  QLabel* left_;
  QProgressBar* overall_;
  std::vector<uint64_t> before_;  // bytes in the inputs before each, and all of them last
  std::size_t input_ = 0;
  std::size_t inputs_ = 0;
  QElapsedTimer clock_;  // since the first input began
  qint64 shownAt_ = -1;  // when the overall bar was last drawn
  RunState* state_ = nullptr;
  RunState finalState_;  // the operation's flags once it has returned
  PumpThrottle throttle_;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  std::string finalStatus_;
};

}  // namespace korv
