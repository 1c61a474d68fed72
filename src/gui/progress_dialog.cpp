// SPDX-License-Identifier: MIT
#include "gui/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/elided_label.h"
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

  status_ = new ElidedLabel(this);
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

  // The run over all its files: "File 3 of 12", what is left, and a bar.
  overallRow_ = new QWidget(this);
  fileCount_ = new QLabel(overallRow_);
  fileCount_->setObjectName(QStringLiteral("files1011"));
  fileCount_->setTextFormat(Qt::PlainText);
  left_ = new QLabel(overallRow_);
  left_->setObjectName(QStringLiteral("left1012"));
  left_->setTextFormat(Qt::PlainText);
  left_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  overall_ = new QProgressBar(overallRow_);
  overall_->setObjectName(QStringLiteral("overall1013"));
  overall_->setAccessibleName(tr("Overall progress"));
  overall_->setRange(0, 1000);
  overall_->setValue(0);
  overall_->setTextVisible(false);
  auto* texts = new QHBoxLayout;
  texts->addWidget(fileCount_);
  texts->addStretch();
  texts->addWidget(left_);
  auto* overall = new QVBoxLayout(overallRow_);
  overall->setContentsMargins(0, 0, 0, 0);
  overall->addLayout(texts);
  overall->addWidget(overall_);
  overallRow_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(skip_);
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(overallRow_);
  layout->addLayout(buttons);

  connect(skip_, &QPushButton::clicked, this, &ProgressDialog::SkipPressed);
  connect(abort_, &QPushButton::clicked, this, &ProgressDialog::SecondPressed);
}

ProgressDialog::~ProgressDialog() = default;

// The status, the bar and a repaint asked for are drawn at the next pump,
// which the work makes at least every PumpThrottle::kInterval. Painting at
// once (QProgressBar::setValue repaints on every visible step) cost about
// 0.2 ms a step, 35 steps a section: a list of thousands of small files took
// a hundred times as long as in the terminal. Setting the status line (its
// elided text, tooltip and size) cost about 50 us, three times a file.
void ProgressDialog::SetStatus(std::string_view text) {
  pendingStatus_.assign(text);
  statusPending_ = true;
}

void ProgressDialog::ShowStatus() {
  if (countPending_) {
    countPending_ = false;
    fileCount_->setText(tr("File %1 of %2").arg(input_ + 1).arg(inputs_));
  }
  if (!statusPending_) return;
  statusPending_ = false;
  status_->SetFullText(CoreText(pendingStatus_));
}

bool ProgressDialog::event(QEvent* event) {
  // A prompt opening over the window shows it as it is now.
  if (event->type() == QEvent::ChildAdded) ShowStatus();
  return QDialog::event(event);
}

void ProgressDialog::SetProgress(int position, int range) {
  if (bar_->value() == position && bar_->maximum() == range) return;  // a pinned bar
  bar_->setUpdatesEnabled(false);
  if (bar_->maximum() != range) bar_->setRange(0, range);
  bar_->setValue(position);
  bar_->setUpdatesEnabled(true);  // asks for one paint, made at the next pump
  ShowOverall(false);
}

void ProgressDialog::SetInputs(const std::vector<std::string>& paths) {
  before_.assign(1, 0);
  for (const std::string& p : paths) {
    const qint64 size = QFileInfo(QString::fromStdString(p)).size();
    before_.push_back(before_.back() + static_cast<uint64_t>(std::max<qint64>(size, 0)));
  }
  inputs_ = paths.size();
  overallRow_->setVisible(inputs_ > 1);
}

void ProgressDialog::SetInput(std::size_t index, std::size_t count) {
  if (!clock_.isValid()) clock_.start();
  const bool first = shownAt_ < 0;
  const bool moved = first || index != input_ || count != inputs_;
  input_ = index;
  inputs_ = count;
  // The file's number is drawn with the status line (and before a question
  // about the file); the bar and what is left follow at their own pace.
  if (moved && overallRow_->isVisibleTo(this)) countPending_ = true;
  ShowOverall(first);
}

namespace {

// "about 40 s", "about 3 min", "about 2 h 5 min".
QString TimeLeft(qint64 seconds) {
  if (seconds < 60) return ProgressDialog::tr("about %1 s").arg(std::max<qint64>(seconds, 1));
  const qint64 minutes = (seconds + 30) / 60;
  if (minutes < 60) return ProgressDialog::tr("about %1 min").arg(minutes);
  return ProgressDialog::tr("about %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace

void ProgressDialog::ShowOverall(bool now) {
  if (!overallRow_->isVisibleTo(this) || inputs_ == 0) return;
  const qint64 at = clock_.isValid() ? clock_.elapsed() : 0;
  // Drawn a few times a second: a list of thousands of small files moves on
  // far faster than anyone reads.
  if (!now && shownAt_ >= 0 && at - shownAt_ < 100) return;
  shownAt_ = at;
  const std::size_t index = std::min(input_, inputs_ - 1);
  // The bytes of the inputs done, and of this one as far as its bar shows.
  const bool sized = before_.size() == inputs_ + 1 && before_.back() > 0;
  double done = static_cast<double>(index) / static_cast<double>(inputs_);
  QString left;
  if (sized) {
    const double here = bar_->maximum() > 0 ? double(bar_->value()) / bar_->maximum() : 0.0;
    const double bytes = static_cast<double>(before_[index]) +
                         here * static_cast<double>(before_[index + 1] - before_[index]);
    done = bytes / static_cast<double>(before_.back());
    left = tr("%1 left").arg(QLocale().formattedDataSize(
        static_cast<qint64>(static_cast<double>(before_.back()) - bytes), 1,
        QLocale::DataSizeTraditionalFormat));
  }
  // The time left once the run has gone on long enough to tell.
  if (at >= 2000 && done > 0.01 && done < 1.0) {
    const QString time = TimeLeft(static_cast<qint64>(at * (1.0 - done) / done / 1000.0));
    left = left.isEmpty() ? time : tr("%1, %2").arg(left, time);
  }
  left_->setText(left);
  overall_->setUpdatesEnabled(false);
  overall_->setValue(static_cast<int>(done * overall_->maximum()));
  overall_->setUpdatesEnabled(true);
}

void ProgressDialog::PumpMessages() {
  if (!throttle_.Due()) return;
  ShowStatus();
  QCoreApplication::processEvents();
}

void ProgressDialog::PumpAllMessages() {
  ShowStatus();
  QCoreApplication::processEvents();
}

void ProgressDialog::Repaint() { update(); }

void ProgressDialog::OperationFinished(std::string_view finalStatus) {
  // The operation's flags go away with it; the buttons act on this copy from now on.
  if (state_ != nullptr && state_ != &finalState_) finalState_ = *state_;
  finalState_.finished = true;
  state_ = &finalState_;
  finalStatus_ = std::string(finalStatus);
  // A run that went through every file says so; one that stopped keeps its place.
  ShowStatus();  // the file it stopped at, if it stopped
  if (!finalState_.abortRequested && inputs_ > 0) {
    input_ = inputs_ - 1;
    if (overallRow_->isVisibleTo(this)) {
      fileCount_->setText(tr("File %1 of %2").arg(inputs_).arg(inputs_));
      overall_->setValue(overall_->maximum());
    }
  }
  left_->clear();
  if (closeOnDone_) done(finalState_.abortRequested ? QDialog::Rejected : QDialog::Accepted);
  SetStatus(finalStatus);
  ShowStatus();
  // The last line is the run's outcome, not a name: the window widens to show all of it.
  if (sizeHint().width() > width()) resize(sizeHint().width(), height());
  skip_->setEnabled(false);
  abort_->setText(tr("Done!"));
  finished_ = true;
}

Answer ProgressDialog::ShowMessage(const Message& message) {
  ShowStatus();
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
