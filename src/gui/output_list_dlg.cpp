// SPDX-License-Identifier: MIT
#include "gui/output_list_dlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "gui/object_names.h"
#include "gui/ui_seam.h"
#include "host/message.h"
#include "platform/files.h"
#include "platform/move_file.h"

namespace korv {

// Shows the paths of an OutputList and opens a chosen one, or the folder that holds it, through
// the UiSeam. A double click, Enter in the list and the context menu's first item lead to
// OpenEntry, which hands over a URL only when OpenFailureText returns null. The folder button and
// the other menu item lead to OpenFolder. A row in the list widget doubles as the index into
// outputs_, so both must keep the same order. The list is held by reference, so the caller's
// object must outlive the dialog.
const char* OpenFailureText(const std::string& path) {
  switch (ProbeForOpening(path)) {
    case OpenProblem::None:
      return nullptr;
    case OpenProblem::AccessDenied:
      return "The operating system denied access to the specified file.";
    case OpenProblem::PathNotFound:
      return "The specified path was not found.";
    // Shares the return after the switch, which also covers a value that matches no case.
    case OpenProblem::FileNotFound:
      break;
  }
  return "The specified file was not found.";
}

COutputListDlg::COutputListDlg(QWidget* parent, UiSeam& seam, const OutputList& outputs, int mode)
    : QDialog(parent), seam_(seam), outputs_(outputs) {
  setObjectName(QStringLiteral("COutputListDlg"));
  setSizeGripEnabled(true);
  list_ = new QListWidget(this);
  list_->setObjectName(ObjName("list", 1011));
  list_->setAccessibleName(tr("Files written"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (const std::string& path : outputs_) list_->addItem(Qs(path));
  // With a current row, Enter and the folder button work at once. An empty list keeps row -1,
  // which OpenEntry and OpenFolder reject.
  if (!outputs_.empty()) list_->setCurrentRow(0);
  list_->installEventFilter(this);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* folder = new QPushButton(tr("Open Containing &Folder"), this);
  folder->setObjectName(QStringLiteral("btnFolder"));
  folder->setAutoDefault(true);
  folder->setEnabled(!outputs_.empty());
  auto* exit = new QPushButton(tr("E&xit"), this);
  exit->setObjectName(ObjName("btn", 1));
  exit->setDefault(true);

  // The list grows with the dialog; "E&xit" keeps to the bottom-right corner.
  auto* layout = new QGridLayout(this);
  layout->addWidget(list_, 0, 0, 1, 3);
  layout->addWidget(folder, 1, 1);
  layout->addWidget(exit, 1, 2);
  // The empty first column takes the spare width and so pushes both buttons to the right.
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(0, 1);
  resize(480, 260);

  if (mode == kDecoded) {
    setWindowTitle(tr("List of Decoded Files..."));
  } else if (mode == kEncoded) {
    setWindowTitle(tr("List of Encoded Files..."));
  }

  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenEntry(list_->row(item)); });
  connect(folder, &QPushButton::clicked, this, [this] { OpenFolder(list_->currentRow()); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The position is in viewport coordinates, as indexAt expects. Empty space below the entries
    // gives row -1 and no menu.
    const int row = list_->indexAt(at).row();
    if (row < 0) return;
    QMenu menu(this);
    QAction* open = menu.addAction(tr("&Open"));
    QAction* folder = menu.addAction(tr("Open Containing &Folder"));
    // Returns null when the menu is dismissed, which matches neither action.
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(at));
    if (chosen == open) OpenEntry(row);
    if (chosen == folder) OpenFolder(row);
  });
  connect(exit, &QPushButton::clicked, this, [this] {
    list_->clear();
    accept();
  });
}

namespace {

// An output directory given as a relative path makes relative entries; a
// desktop handed "file:ex2/page.html" opens nothing.
QUrl LocalUrl(const std::string& path) {
  return QUrl::fromLocalFile(QFileInfo(Qs(path)).absoluteFilePath());
}

}  // namespace

// The range check covers -1 from a list without a current row: with three outputs, 0 to 2 pass,
// and -1 and 3 return silently.
void COutputListDlg::OpenEntry(int index) {
  if (index < 0 || index >= static_cast<int>(outputs_.size())) return;
  const std::string& path = outputs_[static_cast<std::size_t>(index)];
  const char* failure = OpenFailureText(path);
  if (failure != nullptr) {
    seam_.ShowMessage(this, {failure, kCaptionError, Buttons::Ok, Icon::Error});
    return;
  }
  // The answer can come after the list was closed; then it goes unsaid.
  QPointer<COutputListDlg> self(this);
  // The callback captures only the guarded pointer, which turns null when the dialog is destroyed;
  // capturing `this` or `path` could leave it dangling.
  seam_.OpenUrlThen(LocalUrl(path), [self] {
    if (self == nullptr) return;
    self->seam_.ShowMessage(
        self, {"There is no application associated with the given filename extension.",
               kCaptionError, Buttons::Ok, Icon::Error});
  });
}

void COutputListDlg::OpenFolder(int index) {
  if (index < 0 || index >= static_cast<int>(outputs_.size())) return;
  // The path is made absolute before it is cut, because a bare "page.html" names no folder.
  const std::string dir = DirectoryPart(
      Ss(QFileInfo(Qs(outputs_[static_cast<std::size_t>(index)])).absoluteFilePath()));
  if (dir.empty() || !IsDirectory(dir)) {
    seam_.ShowMessage(
        this, {"The specified path was not found.", kCaptionError, Buttons::Ok, Icon::Error});
    return;
  }
  // Unlike in OpenEntry, the result is known on return, so no guarded pointer is needed.
  if (!seam_.OpenUrl(LocalUrl(dir))) {
    seam_.ShowMessage(this,
                      {"There is no application associated with the given filename extension.",
                       kCaptionError, Buttons::Ok, Icon::Error});
  }
}

bool COutputListDlg::eventFilter(QObject* watched, QEvent* event) {
  // In the list, Enter opens the selected file instead of pressing "E&xit".
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenEntry(list_->currentRow());
      // True consumes the key, so it never reaches the dialog, where it would press the default
      // button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace korv
