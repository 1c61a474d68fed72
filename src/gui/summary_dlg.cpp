// SPDX-License-Identifier: MIT
#include "gui/summary_dlg.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include "gui/object_names.h"
#include "gui/translations.h"
#include "gui/ui_seam.h"
#include "host/message.h"
#include "platform/files.h"

namespace korv {

// Shows a run's summary as a two-level tree, group titles above their paths, with a button for the
// output folder. The constructor builds the whole window from its own copy of the summary, so
// nothing depends on the caller's afterwards. A click on the folder button leads to OpenFolder,
// which checks the folder again and reports failures over this dialog.
CSummaryDlg::CSummaryDlg(QWidget* parent, UiSeam& seam, RunSummary summary)
    : QDialog(parent), seam_(seam), summary_(std::move(summary)) {
  setObjectName(QStringLiteral("CSummaryDlg"));
  setWindowTitle(tr("Decode Summary"));
  setSizeGripEnabled(true);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("treeSummary"));
  tree_->setAccessibleName(tr("What the run came to"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const SummaryGroup& g : summary_.groups) {
    // Each item belongs to the parent it is built with, so the tree frees them all. Titles go
    // through the catalogue; paths do not.
    auto* group = new QTreeWidgetItem(tree_, QStringList{CoreText(g.title)});
    for (const std::string& path : g.paths) new QTreeWidgetItem(group, QStringList{Qs(path)});
    group->setExpanded(true);
  }
  auto* folder = new QPushButton(tr("Open &Folder"), this);
  folder->setObjectName(QStringLiteral("btnFolder"));
  // Push buttons in a dialog are auto-default, so without this Enter would open the folder
  // whenever this button had the focus.
  folder->setAutoDefault(false);
  folder->setEnabled(!summary_.folder.empty());
  auto* ok = new QPushButton(tr("&OK"), this);
  ok->setObjectName(ObjName("btn", 1));
  ok->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(tree_, 0, 0, 1, 3);
  layout->addWidget(folder, 1, 1);
  layout->addWidget(ok, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(0, 1);
  resize(520, 320);

  connect(folder, &QPushButton::clicked, this, &CSummaryDlg::OpenFolder);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CSummaryDlg::OpenFolder() {
  const std::string& dir = summary_.folder;
  // The folder may have been removed since the window opened, and the button's enabling tested
  // only for an empty name.
  if (dir.empty() || !IsDirectory(dir)) {
    seam_.ShowMessage(
        this, {"The specified path was not found.", kCaptionError, Buttons::Ok, Icon::Error});
    return;
  }
  if (!seam_.OpenUrl(QUrl::fromLocalFile(Qs(dir)))) {
    seam_.ShowMessage(this,
                      {"There is no application associated with the given filename extension.",
                       kCaptionError, Buttons::Ok, Icon::Error});
  }
}

}  // namespace korv
