// SPDX-License-Identifier: MIT
#include "gui/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/object_names.h"
#include "gui/translations.h"
#include "gui/ui_seam.h"

namespace korv {

ProgressDialog::ProgressDialog(QWidget* parent, UiSeam& seam, const QString& caption,
                               const QString& abortText, bool closeOnDone)
    : QDialog(parent), seam_(seam), closeOnDone_(closeOnDone) {
  setWindowTitle(caption);
  // No close box: the operation ends through its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  status_ = new QLabel(this);
  status_->setObjectName(ObjName("status", 1008));
  status_->setMinimumWidth(360);
  status_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(ObjName("progress", 1007));
  bar_->setAccessibleName(tr("Progress"));
  bar_->setRange(0, 35);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  skip_ = new QPushButton(tr("&Cancel/Skip to Next File"), this);
  skip_->setObjectName(ObjName("btn", 1));
  skip_->setDefault(true);
  abort_ = new QPushButton(abortText, this);
  abort_->setObjectName(ObjName("btn", 2));
  abort_->setAutoDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(skip_);
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);

  connect(skip_, &QPushButton::clicked, this, &ProgressDialog::SkipPressed);
  connect(abort_, &QPushButton::clicked, this, &ProgressDialog::SecondPressed);
}

ProgressDialog::~ProgressDialog() = default;

// The status, the bar and a repaint asked for are drawn at the next pump,
// which the work makes at least every PumpThrottle::kInterval. Painting at
// once (QProgressBar::setValue repaints on every visible step) cost about
// 0.2 ms a step, 35 steps a section: a list of thousands of small files took
// a hundred times as long as in the terminal.
void ProgressDialog::SetStatus(std::string_view text) { status_->setText(CoreText(text)); }

void ProgressDialog::SetProgress(int position, int range) {
  if (bar_->value() == position && bar_->maximum() == range) return;  // a pinned bar
  bar_->setUpdatesEnabled(false);
  if (bar_->maximum() != range) bar_->setRange(0, range);
  bar_->setValue(position);
  bar_->setUpdatesEnabled(true);  // asks for one paint, made at the next pump
}

void ProgressDialog::PumpMessages() {
  if (throttle_.Due()) QCoreApplication::processEvents();
}

void ProgressDialog::PumpAllMessages() { QCoreApplication::processEvents(); }

void ProgressDialog::Repaint() { update(); }

void ProgressDialog::OperationFinished(std::string_view finalStatus) {
  // The operation's flags go away with it; the buttons act on this copy from now on.
  if (state_ != nullptr && state_ != &finalState_) finalState_ = *state_;
  finalState_.finished = true;
  state_ = &finalState_;
  finalStatus_ = std::string(finalStatus);
  if (closeOnDone_) done(finalState_.abortRequested ? QDialog::Rejected : QDialog::Accepted);
  SetStatus(finalStatus);
  skip_->setEnabled(false);
  abort_->setText(tr("Done!"));
  finished_ = true;
}

Answer ProgressDialog::ShowMessage(const Message& message) {
  const Answer answer = seam_.ShowMessage(this, message);
  throttle_.Reset();
  return answer;
}

void ProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  SetProgress(0, 35);
  QTimer::singleShot(0, this, &ProgressDialog::Start);
}

void ProgressDialog::Start() {
  failed_ = RunOperation();
  if (state_ != &finalState_) {
    // The operation ended without reporting its end: let "Done!" close the dialog.
    state_ = &finalState_;
    finalState_.finished = true;
    finished_ = true;
  }
}

void ProgressDialog::SkipPressed() {
  if (state_ != nullptr && !finished_) state_->RequestSkip();
}

void ProgressDialog::SecondPressed() {
  if (finished_) {
    const bool aborted = state_ != nullptr && state_->abortRequested;
    if (state_ != nullptr) state_->RequestAbort();
    done(aborted ? QDialog::Rejected : QDialog::Accepted);
    return;
  }
  if (state_ != nullptr) state_->RequestAbort();
}

void ProgressDialog::reject() { SecondPressed(); }

void ProgressDialog::closeEvent(QCloseEvent* event) {
  // Closing the window is the second button: an abort while the operation
  // runs (the dialog stays until it has ended), closing once it is done.
  if (!finished_) {
    event->ignore();
    SecondPressed();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace korv
