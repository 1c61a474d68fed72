// SPDX-License-Identifier: MIT
#include "gui/line_select_dlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/object_names.h"
#include "gui/ui_seam.h"

namespace korv {

// Shows a page of the input's lines and lets the user settle the first data line, the format and
// the output name, all of which live in a LineSelectModel lent by the caller. Run points model_ at
// that model, fills the widgets and clears the pointer at the end, so one dialog can serve file
// after file. Widget signals carry choices into the model; FillPage and ShowLineNumber bring its
// state back. The paging and accept buttons need a run in progress.
CLineSelectDlg::CLineSelectDlg(QWidget* parent, UiSeam& seam) : QDialog(parent), seam_(seam) {
  setObjectName(QStringLiteral("CLineSelectDlg"));
  setWindowTitle(tr("Select a line to begin decoding..."));

  list_ = new QListWidget(this);
  list_->setObjectName(ObjName("list", 1013));
  list_->setAccessibleName(tr("Lines of the file"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setUniformItemSizes(true);
  QFont fixed(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  list_->setFont(fixed);

  formats_ = new QButtonGroup(this);
  formats_->setExclusive(true);
  auto* formatRow = new QHBoxLayout;
  // A button per row of the format table, numbered on from 1018 and with
  // the format's number as its id.
  for (const LineSelectFormat& f : LineSelectFormats()) {
    const int id = static_cast<int>(f.format);
    auto* b = new QPushButton(Qs(f.MnemonicCaption()), this);
    b->setObjectName(ObjName("radio", 1018 + id));
    b->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise. Turned off, Enter on a
    // format button still goes to the default button.
    b->setAutoDefault(false);
    // The id is the format number itself, so idClicked can pass it straight to SetFormatChoice and
    // Run can look the button up again. Format 2, for instance, has id 2 and object number 1020.
    formats_->addButton(b, id);
    formatRow->addWidget(b);
  }
  auto* nameLabel = new QLabel(tr("Enter an output filename..."), this);
  name_ = new QLineEdit(this);
  name_->setObjectName(ObjName("edit", 1005));
  nameLabel->setBuddy(name_);

  auto button = [this](const QString& text, int id) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(ObjName("btn", id));
    // Enter presses the focused button; elsewhere the default one.
    b->setAutoDefault(true);
    return b;
  };
  QPushButton* previous = button(tr("&Previous 50 Lines"), 1014);
  QPushButton* next = button(tr("&Next 50 Lines"), 1015);
  QPushButton* select = button(tr("Select current line && &Decode"), 1);
  select->setDefault(true);
  QPushButton* continueAll = button(tr("&Continue All"), 3);
  QPushButton* cancel = button(tr("&Cancel"), 2);
  auto* lineLabel = new QLabel(tr("L#"), this);
  lineLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lineNumber_ = new QLabel(this);
  lineNumber_->setObjectName(ObjName("label", 1016));
  lineNumber_->setMinimumWidth(
      lineNumber_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));

  auto* paging = new QHBoxLayout;
  paging->addWidget(previous);
  paging->addWidget(next);
  paging->addStretch();
  paging->addWidget(lineLabel);
  paging->addWidget(lineNumber_);
  auto* actions = new QHBoxLayout;
  actions->addWidget(select);
  actions->addWidget(continueAll);
  actions->addStretch();
  actions->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(paging);
  layout->addLayout(formatRow);
  layout->addWidget(nameLabel);
  layout->addWidget(name_);
  layout->addLayout(actions);
  resize(640, 520);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (model_ == nullptr) return;
    model_->Select(row);
    ShowLineNumber();
  });
  connect(formats_, &QButtonGroup::idClicked, this, [this](int id) {
    if (model_ != nullptr) model_->SetFormatChoice(id);
  });
  // textEdited fires for typing but not for setText, so the name Run fills in doesn't come back as
  // an edit.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (model_ != nullptr) model_->SetName(Ss(text));
  });
  connect(next, &QPushButton::clicked, this, [this] {
    model_->NextPage();
    FillPage();
  });
  connect(previous, &QPushButton::clicked, this, [this] {
    model_->PreviousPage();
    FillPage();
  });
  connect(select, &QPushButton::clicked, this, [this] { AcceptPressed(false); });
  connect(continueAll, &QPushButton::clicked, this, [this] { AcceptPressed(true); });
  connect(cancel, &QPushButton::clicked, this, &CLineSelectDlg::reject);
}

// Returns true once the model has accepted. When Start fails, nothing is shown and the result is
// false.
bool CLineSelectDlg::Run(LineSelectModel& model) {
  model_ = &model;
  if (!model.Start()) {
    model_ = nullptr;
    return false;
  }
  FillPage();
  if (QAbstractButton* b = formats_->button(model.FormatChoice())) b->setChecked(true);
  name_->setText(Qs(model.Name()));
  name_->setEnabled(model.NameEditable());
  list_->setFocus();
  // With "&Continue All" from an earlier file the proposal is taken at once,
  // unless it lacks a name: then the dialog waits for one.
  bool accepted = model.AutoAccept() && model.Accept();
  if (!accepted) accepted = seam_.Exec(*this) == QDialog::Accepted;
  model_ = nullptr;
  return accepted;
}

void CLineSelectDlg::FillPage() {
  // Clearing and refilling move the current row. Unblocked, that would call Select and overwrite
  // the model's selection before it is read below.
  const QSignalBlocker block(list_);
  list_->clear();
  for (const std::string& line : model_->Lines())
    list_->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  const int selected = model_->SelectedIndex();
  // An index outside the page, such as -1 or 50 on a page of 50 lines, leaves no line marked.
  if (selected >= 0 && selected < list_->count()) {
    list_->setCurrentRow(selected);
  } else {
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  // With the list's signals blocked, nothing else refreshes the number.
  ShowLineNumber();
}

void CLineSelectDlg::ShowLineNumber() { lineNumber_->setText(Qs(model_->LineNumberText())); }

void CLineSelectDlg::AcceptPressed(bool continueAll) {
  // Text put in by setText sends no edit signal, so the field is read once more before the model
  // judges it.
  model_->SetName(Ss(name_->text()));
  const bool ok = continueAll ? model_->ContinueAllPressed() : model_->Accept();
  if (ok) {
    // Ends Exec with Accepted, which Run turns into true. A refusal by the model keeps the dialog
    // open instead.
    QDialog::accept();
  } else {
    list_->setFocus();
  }
}

void CLineSelectDlg::reject() {
  // The model must hear of it before the dialog ends, since Run drops the pointer as soon as Exec
  // returns.
  if (model_ != nullptr) model_->Cancel();
  QDialog::reject();
}

}  // namespace korv
