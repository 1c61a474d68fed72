// SPDX-License-Identifier: MIT
#include "gui/filename_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dir_picker_dlg.h"
#include "gui/elided_label.h"
#include "gui/object_names.h"
#include "gui/svg_icon.h"
#include "gui/translations.h"
#include "gui/ui_seam.h"

namespace korv {

namespace {

// Runs a modal dialog that asks for a directory and a file name, with a FilenameDialogModel
// holding the state behind the widgets. AskFilename makes the model from the request, Fill copies
// its state into the widgets, and the button handlers push edits back and record the outcome
// before they close the dialog. The answer is then read from the model, not from the dialog's
// result code. The model lives for one AskFilename call, so most handlers use it unchecked; the
// name field's edit handler and reject() test for it first.
QPushButton* MakeButton(QWidget* parent, const QString& text, int id) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(ObjName("btn", id));
  // Enter presses the button that has the focus; elsewhere it presses "&OK".
  b->setAutoDefault(true);
  return b;
}

}  // namespace

CFilenameDlg::CFilenameDlg(QWidget* parent, UiSeam& seam) : QDialog(parent), seam_(seam) {
  setObjectName(QStringLiteral("CFilenameDlg"));
  setWindowTitle(tr("Filename Modification..."));
  // CustomizeWindowHint drops the default window hints, so the title bar comes without a close
  // button and the dialog is left through its buttons or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  prompt_ = new QLabel(tr("Please enter a filename..."), this);
  prompt_->setObjectName(ObjName("label", 1002));
  prompt_->setAlignment(Qt::AlignCenter);
  // With Qt's automatic format detection, a prompt that holds something like "<b>" would be drawn
  // as markup.
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setWordWrap(true);
  input_ = new ElidedLabel(this);
  input_->setObjectName(QStringLiteral("labelInput"));
  input_->hide();
  auto* pathLabel = new QLabel(tr("Absolute File Path..."), this);
  // The directory is shown, never typed into: it changes only through "&Path"
  // and "Clear File &Path".
  directory_ = new QPlainTextEdit(this);
  directory_->setObjectName(ObjName("edit", 1003));
  directory_->setAccessibleName(tr("Absolute File Path"));
  directory_->setReadOnly(true);
  directory_->setFixedHeight(directory_->fontMetrics().lineSpacing() * 3);
  path_ = MakeButton(this, tr("&Path"), 1004);
  path_->setIcon(SvgIcon(QStringLiteral(":/icons/folder_path.svg")));
  clearPath_ = MakeButton(this, tr("C&lear File Path"), 1010);
  nameLabel_ = new QLabel(tr("Enter Filename..."), this);
  nameLabel_->setObjectName(ObjName("label", 1009));
  name_ = new QLineEdit(this);
  name_->setObjectName(ObjName("edit", 1005));
  name_->setMaxLength(static_cast<int>(FilenameDialogModel::kMaxName));
  nameLabel_->setBuddy(name_);
  abort_ = MakeButton(this, tr("&Abort Operation"), 3);
  cancel_ = MakeButton(this, tr("&Cancel"), 2);
  ok_ = MakeButton(this, tr("&OK"), 1);
  ok_->setDefault(true);
  overwrite_ = MakeButton(this, tr("OK + Overwrite"), 1006);
  // For a name that exists: keep the file there and write this one under
  // the next free name; and give one answer for every such file.
  keepBoth_ = MakeButton(this, tr("Keep &Both"), 1012);
  applyToAll_ = new QCheckBox(tr("Appl&y to all remaining"), this);
  applyToAll_->setObjectName(QStringLiteral("checkApplyAll"));

  auto* grid = new QGridLayout;
  grid->addWidget(pathLabel, 0, 0, 1, 2);
  // The directory spans rows 1 and 2, beside the two path buttons stacked in column 1.
  grid->addWidget(directory_, 1, 0, 2, 1);
  grid->addWidget(path_, 1, 1);
  grid->addWidget(clearPath_, 2, 1);
  grid->addWidget(nameLabel_, 3, 0, 1, 2);
  grid->addWidget(name_, 4, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(abort_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  buttons->addWidget(overwrite_);
  buttons->addWidget(keepBoth_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(input_);
  layout->addLayout(grid);
  layout->addWidget(applyToAll_);
  layout->addLayout(buttons);
  resize(520, sizeHint().height());

  connect(ok_, &QPushButton::clicked, this, [this] { OkPressed(false); });
  connect(overwrite_, &QPushButton::clicked, this, [this] { OkPressed(true); });
  connect(abort_, &QPushButton::clicked, this, &CFilenameDlg::AbortPressed);
  connect(keepBoth_, &QPushButton::clicked, this, &CFilenameDlg::KeepBothPressed);
  // Goes through the reject() override, so the button and Escape record the same cancel in the
  // model.
  connect(cancel_, &QPushButton::clicked, this, &CFilenameDlg::reject);
  connect(path_, &QPushButton::clicked, this, &CFilenameDlg::PathPressed);
  connect(clearPath_, &QPushButton::clicked, this, &CFilenameDlg::ClearPathPressed);
  // textEdited fires for the user's typing but not for setText, so Fill does not write back into
  // the model through here.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (model_) model_->SetName(Ss(text));
  });
}

CFilenameDlg::~CFilenameDlg() = default;

FilenameAnswer CFilenameDlg::AskFilename(const FilenameRequest& request) {
  model_ = std::make_unique<FilenameDialogModel>(request);
  Fill(request);
  seam_.Exec(*this);
  // The answer must be taken before the reset, which destroys the model holding it.
  FilenameAnswer answer = model_->Answer();
  model_.reset();
  return answer;
}

// Needs model_ to be set already: what is enabled, shown and filled in comes from it, while the
// request supplies just the input line.
void CFilenameDlg::Fill(const FilenameRequest& request) {
  if (request.input.empty()) {
    input_->hide();
  } else {
    // For input "a.uue" and name "pic.jpg" in file-name mode this gives "Input file: a.uue" with
    // "Section: pic.jpg" on a second line.
    QString text = tr("Input file: %1").arg(Qs(request.input));
    if (request.fileNameMode && !request.name.empty())
      text += QLatin1Char('\n') + tr("Section: %1").arg(Qs(request.name));
    input_->SetFullText(text);
    input_->show();
  }
  clearPath_->setEnabled(model_->ClearPathEnabled());
  name_->setEnabled(model_->NameEnabled());
  nameLabel_->setEnabled(model_->NameEnabled());
  abort_->setEnabled(model_->AbortEnabled());
  overwrite_->setEnabled(model_->OverwriteEnabled());
  keepBoth_->setVisible(model_->KeepBothEnabled());
  applyToAll_->setVisible(model_->KeepBothEnabled());
  // The dialog object can serve several requests, so a tick left from the last one must not carry
  // over.
  applyToAll_->setChecked(false);
  prompt_->setText(CoreText(model_->Prompt()));
  directory_->setPlainText(Qs(model_->Directory()));
  name_->setText(Qs(model_->Name()));
  (model_->NameEnabled() ? static_cast<QWidget*>(name_) : ok_)->setFocus();
}

// Both OK buttons end here. A message from the model means it refused the input: it is shown and
// the dialog stays open for another try.
void CFilenameDlg::OkPressed(bool overwrite) {
  model_->SetName(Ss(name_->text()));
  model_->SetApplyToAll(applyToAll_->isChecked());
  if (auto message = model_->Ok(overwrite)) {
    seam_.ShowMessage(this, *message);
    name_->setFocus();
    return;
  }
  QDialog::accept();
}

void CFilenameDlg::AbortPressed() {
  model_->Abort();
  // Calls the base class directly: the override would also call Cancel() on the model, after
  // Abort() has been recorded.
  QDialog::reject();
}

void CFilenameDlg::KeepBothPressed() {
  model_->SetName(Ss(name_->text()));
  model_->SetApplyToAll(applyToAll_->isChecked());
  model_->KeepBoth();
  QDialog::accept();
}

void CFilenameDlg::reject() {
  if (model_) {
    // The tick is passed on for a cancel too, before the outcome is recorded.
    model_->SetApplyToAll(applyToAll_->isChecked());
    model_->Cancel();
  }
  QDialog::reject();
}

void CFilenameDlg::PathPressed() {
  CDirPickerDlg picker(this, seam_);
  picker.SetPath(model_->Directory());
  if (seam_.Exec(picker) != QDialog::Accepted) return;
  model_->SetDirectory(picker.Path());
  // Shows what the model now holds rather than the picker's path, so that the display and the
  // answer agree.
  directory_->setPlainText(Qs(model_->Directory()));
}

void CFilenameDlg::ClearPathPressed() {
  model_->SetDirectory(std::string());
  directory_->setPlainText(QString());
}

}  // namespace korv
