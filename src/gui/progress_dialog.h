// SPDX-License-Identifier: MIT
// The progress dialog both operations run in (decode resource 139, encode 140):
// "&Cancel/Skip to Next File", the abort button, the 35-step bar and the status
// line. It starts its operation from a queued call once it is on screen, and
// its buttons only set the operation's flags, which the operation reads while
// it pumps events.
#pragma once

#include <QDialog>
#include <string>

#include "gui/pump_throttle.h"
#include "host/operation_ui.h"
#include "host/run_state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace korv {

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
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;  // Escape: as the second button

 private:
  void Start();
  void SkipPressed();
  void SecondPressed();

  UiSeam& seam_;
  bool closeOnDone_;
  QPushButton* skip_;
  QPushButton* abort_;
  QProgressBar* bar_;
  QLabel* status_;
  RunState* state_ = nullptr;
  RunState finalState_;  // the operation's flags once it has returned
  PumpThrottle throttle_;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  std::string finalStatus_;
};

}  // namespace korv
