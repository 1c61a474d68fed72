// SPDX-License-Identifier: MIT
#include "gui/output_list_dlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <cerrno>

#include "gui/object_names.h"
#include "gui/ui_seam.h"
#include "host/message.h"
#include "platform/files.h"

namespace korv {

const char* OpenFailureText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == EACCES) return "The operating system denied access to the specified file.";
    const std::string dir = DirectoryPart(path);
    if (!dir.empty() && !IsDirectory(dir)) return "The specified path was not found.";
    return "The specified file was not found.";
  }
  if (::access(path.c_str(), R_OK) != 0) {
    return "The operating system denied access to the specified file.";
  }
  return nullptr;
}

COutputListDlg::COutputListDlg(QWidget* parent, UiSeam& seam, const OutputList& outputs, int mode)
    : QDialog(parent), seam_(seam), outputs_(outputs) {
  setObjectName(QStringLiteral("COutputListDlg"));
  setSizeGripEnabled(true);
  list_ = new QListWidget(this);
  list_->setObjectName(ObjName("list", 1011));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (const std::string& path : outputs_) list_->addItem(Qs(path));
  auto* exit = new QPushButton(tr("E&xit"), this);
  exit->setObjectName(ObjName("btn", 1));
  exit->setDefault(true);

  // The list grows with the dialog; "E&xit" keeps to the bottom-right corner.
  auto* layout = new QGridLayout(this);
  layout->addWidget(list_, 0, 0, 1, 2);
  layout->addWidget(exit, 1, 1);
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
  connect(exit, &QPushButton::clicked, this, [this] {
    list_->clear();
    accept();
  });
}

void COutputListDlg::OpenEntry(int index) {
  if (index < 0 || index >= static_cast<int>(outputs_.size())) return;
  const std::string& path = outputs_[static_cast<std::size_t>(index)];
  const char* failure = OpenFailureText(path);
  if (failure == nullptr && !seam_.OpenUrl(QUrl::fromLocalFile(Qs(path)))) {
    failure = "There is no application associated with the given filename extension.";
  }
  if (failure != nullptr)
    seam_.ShowMessage(this, {failure, kCaptionError, Buttons::Ok, Icon::Error});
}

}  // namespace korv
