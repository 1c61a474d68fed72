// SPDX-License-Identifier: MIT
#include "gui/convert_text_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gui/lazy_prompters.h"
#include "gui/object_names.h"
#include "gui/translations.h"
#include "gui/ui_seam.h"

namespace korv {

namespace {

// Message boxes of the conversion, owned by the dialog.
class DialogMessages : public MessageHost {
 public:
  // Keeps only a pointer and a reference, so the parent and the seam must outlive this object.
  // ConvertPressed creates it on the stack for the length of one conversion.
  DialogMessages(QWidget* parent, UiSeam& seam) : parent_(parent), seam_(seam) {}
  Answer ShowMessage(const Message& m) override { return seam_.ShowMessage(parent_, m); }

 private:
  QWidget* parent_;
  UiSeam& seam_;
};

}  // namespace

CConvertTextDlg::CConvertTextDlg(QWidget* parent, UiSeam& seam, ConvertTextModel& model)
    : QDialog(parent), seam_(seam), model_(model) {
  setObjectName(QStringLiteral("CConvertTextDlg"));
  setWindowTitle(CoreText(kConvertCaption));

  auto* explanation = new QLabel(CoreText(kConvertExplanation), this);
  explanation->setWordWrap(true);
  auto* fromLabel = new QLabel(tr("From:"), this);
  fromLabel->setAlignment(Qt::AlignCenter);
  from_ = new QLineEdit(Qs(model_.FromPath()), this);
  from_->setObjectName(ObjName("edit", 1021));
  // Shown, not edited.
  from_->setReadOnly(true);
  auto* toLabel = new QLabel(tr("To:"), this);
  toLabel->setAlignment(Qt::AlignCenter);
  to_ = new QLineEdit(Qs(model_.ToPath()), this);
  to_->setObjectName(ObjName("edit", 1022));
  auto* hint = new QLabel(CoreText(kConvertRenameHint), this);
  auto* select = new QPushButton(tr("&Select a file"), this);
  select->setObjectName(ObjName("btn", 1023));
  select->setEnabled(false);
  auto* progressLabel = new QLabel(tr("Progress:"), this);
  progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(ObjName("progress", 1007));
  bar_->setAccessibleName(tr("Progress"));
  bar_->setRange(0, ConvertTextModel::kProgressRange);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* convert = new QPushButton(tr("&OK - Convert it now!"), this);
  convert->setObjectName(ObjName("btn", 1));
  convert->setDefault(true);
  auto* exit = new QPushButton(tr("&Exit"), this);
  exit->setObjectName(ObjName("btn", 2));
  exit->setAutoDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(explanation, 0, 0, 1, 3);
  grid->addWidget(fromLabel, 1, 0);
  grid->addWidget(from_, 1, 1, 1, 2);
  grid->addWidget(toLabel, 2, 0);
  grid->addWidget(to_, 2, 1, 1, 2);
  grid->addWidget(hint, 3, 0, 1, 2);
  grid->addWidget(select, 3, 2);
  grid->addWidget(progressLabel, 4, 0);
  grid->addWidget(bar_, 4, 1, 1, 2);
  grid->addWidget(convert, 5, 1);
  grid->addWidget(exit, 5, 2);
  grid->setColumnStretch(1, 1);
  resize(560, sizeHint().height());

  // textEdited is sent for the user's typing but not for setText, so putting the model's path back
  // after a conversion doesn't come round to here. A new target makes the old progress
  // meaningless, hence the bar returns to 0.
  connect(to_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.SetToPath(Ss(text));
    bar_->setValue(0);
  });
  connect(convert, &QPushButton::clicked, this, &CConvertTextDlg::ConvertPressed);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// The model reports here while ConvertFile is running, as ConvertPressed passes the dialog as its
// progress receiver.
void CConvertTextDlg::SetProgress(int position, int range) {
  if (bar_->maximum() != range) bar_->setRange(0, range);
  bar_->setValue(position);
  // The bar moves only once the output is settled: from then on the wait cursor shows.
  if (position > 0 && !waiting_) {
    // Qt stacks override cursors, and each one set needs its own restore. waiting_ makes sure that
    // many progress reports push just one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
  }
}

// The conversion runs to its end inside this call. Ok and Cancel close the dialog; after another
// result it stays open, so the user can change the target and try again.
void CConvertTextDlg::ConvertPressed() {
  DialogMessages messages(this, seam_);
  LazyFilenamePrompter filenames(this, seam_);
  const ConvertResult result = model_.ConvertFile({messages, filenames, this});
  // A run that ends before the position rises above 0 never set the cursor, so there is nothing to
  // restore. Clearing the flag lets the next attempt set it again.
  if (waiting_) {
    QApplication::restoreOverrideCursor();
    waiting_ = false;
  }
  // A name chosen in the rename prompt is shown where it will be read.
  to_->setText(Qs(model_.ToPath()));
  if (result == ConvertResult::Ok) {
    accept();
  } else if (result == ConvertResult::Cancel) {
    reject();
  }
}

}  // namespace korv
