// SPDX-License-Identifier: MIT
#include "gui/dir_picker_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/object_names.h"
#include "gui/svg_icon.h"
#include "gui/ui_seam.h"
#include "host/message.h"
#include "platform/files.h"

namespace korv {

namespace {

bool IsPlaceholder(const QTreeWidgetItem* item) {
  return item != nullptr && item->text(0).isEmpty();
}

// Stops at the first hit instead of listing the folder. The filter must match the one in
// ListSubfolders, or a folder could show an expand arrow with nothing behind it.
bool HasSubfolder(const QString& directory) {
  QDirIterator it(directory, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  return it.hasNext();
}

}  // namespace

std::vector<std::string> CDirPickerDlg::MountedRoots() {
  std::vector<std::string> roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    roots.push_back(WithTrailingSlash(Ss(volume.rootPath())));
  }
  // The tree needs some root to start from even if the system reports no usable volume.
  if (roots.empty()) roots.emplace_back("/");
  return roots;
}

CDirPickerDlg::CDirPickerDlg(QWidget* parent, UiSeam& seam, RootLister roots)
    : QDialog(parent),
      seam_(seam),
      rootLister_(std::move(roots)),
      closed_(SvgIcon(QStringLiteral(":/icons/folder_closed.svg"))),
      open_(SvgIcon(QStringLiteral(":/icons/folder_open.svg"))) {
  setObjectName(QStringLiteral("CDirPickerDlg"));
  setWindowTitle(tr("Select a Directory..."));

  drives_ = new QComboBox(this);
  drives_->setObjectName(ObjName("combo", 1000));
  drives_->setAccessibleName(tr("Drives"));
  // A path can be typed or pasted here; Enter opens it in the tree.
  typed_ = new QLineEdit(this);
  typed_->setObjectName(QStringLiteral("editPath"));
  typed_->setAccessibleName(tr("Folder path"));
  typed_->setClearButtonEnabled(true);
  for (QToolButton* clear : typed_->findChildren<QToolButton*>())
    clear->setAccessibleName(tr("Clear"));
  typed_->installEventFilter(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(ObjName("tree", 1001));
  tree_->setAccessibleName(tr("Folders"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setDragEnabled(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* ok = new QPushButton(tr("&OK - Select"), this);
  ok->setObjectName(ObjName("btn", 1));
  // Enter in the tree takes the selected folder; on a button it presses that button.
  ok->setAutoDefault(true);
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName(ObjName("btn", 2));
  cancel->setAutoDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(drives_);
  layout->addWidget(typed_);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  resize(360, 420);

  connect(ok, &QPushButton::clicked, this, &CDirPickerDlg::OkPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tree_, &QTreeWidget::itemExpanded, this, &CDirPickerDlg::ItemExpanded);
  connect(tree_, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { item->setIcon(0, closed_); });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CDirPickerDlg::SelectionChanged);
}

void CDirPickerDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once. Running Open again would add every drive a second time
  // and connect DriveChosen twice.
  if (!opened_) {
    opened_ = true;
    Open();
  }
}

bool CDirPickerDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == typed_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in the path line opens the path instead of closing the dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (TakeTypedPath()) tree_->setFocus();
      // Reporting the key as handled keeps it from the dialog, whose default button would
      // otherwise accept. After a bad path the focus stays in the line for correction.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true if path_ now names the typed folder, including when it already did; in that case
// the tree is left as it is. On failure path_ and the tree are unchanged.
bool CDirPickerDlg::TakeTypedPath() {
  QString text = typed_->text().trimmed();
  if (text.startsWith(QLatin1String("~/")) || text == QLatin1String("~"))
    text = QDir::homePath() + text.mid(1);
  if (text.startsWith(QLatin1String("file://"))) text = QUrl(text).toLocalFile();
  // cleanPath resolves dots and doubled slashes, so "/usr//lib/../share" becomes "/usr/share/".
  // Without one common form, the comparison with path_ would miss equal folders.
  const std::string typed = WithTrailingSlash(Ss(QDir::cleanPath(text)));
  if (typed == path_) return true;
  if (text.isEmpty() || !QDir::isAbsolutePath(text) || !IsDirectory(typed)) {
    seam_.ShowMessage(this, {"The specified path was not found.\n" + Ss(typed_->text()),
                             kCaptionError, Buttons::Ok, Icon::Error});
    typed_->setFocus();
    return false;
  }
  path_ = typed;
  (void)QDir::setCurrent(Qs(path_));
  SelectDriveEntry(RootOf(path_));
  OpenAlongPath();
  return true;
}

void CDirPickerDlg::OkPressed() {
  // Text written by SelectionChanged doesn't count as modified, so a folder picked in the tree is
  // accepted directly. Typed text is checked first, and a bad path keeps the dialog open.
  if (typed_->isModified() && !TakeTypedPath()) return;
  accept();
}

void CDirPickerDlg::Open() {
  roots_ = rootLister_();
  // unique removes only neighbouring duplicates, so the roots have to be sorted before it.
  std::sort(roots_.begin(), roots_.end());
  roots_.erase(std::unique(roots_.begin(), roots_.end()), roots_.end());
  {
    const QSignalBlocker block(drives_);
    for (const std::string& root : roots_) drives_->addItem(Qs(root));
  }
  connect(drives_, &QComboBox::activated, this, &CDirPickerDlg::DriveChosen);

  // An existing start folder becomes the current directory and is opened in
  // the tree; otherwise the tree shows the root of the current directory.
  if (!path_.empty() && path_[0] == '/' && QDir::setCurrent(Qs(path_))) {
    path_ = WithTrailingSlash(path_);
    SelectDriveEntry(RootOf(path_));
    OpenAlongPath();
  } else {
    path_ = RootOf(CurrentDirectory());
    if (path_.empty()) path_ = roots_.empty() ? std::string("/") : roots_.front();
    SelectDriveEntry(path_);
    ResetToDriveRoot();
  }
  // The keyboard starts in the tree, not on a button.
  tree_->setFocus();
}

// The longest matching root wins: with "/", "/mnt/" and "/mnt/usb/", the path "/mnt/usb/music"
// belongs to "/mnt/usb/". The closing slashes keep "/mnt/usb2" from matching "/mnt/usb/". The
// result is empty if no root matches.
std::string CDirPickerDlg::RootOf(const std::string& path) const {
  const std::string full = WithTrailingSlash(path);
  std::string best;
  for (const std::string& root : roots_) {
    if (full.compare(0, root.size(), root) == 0 && root.size() > best.size()) best = root;
  }
  return best;
}

void CDirPickerDlg::SelectDriveEntry(const std::string& root) {
  // The index is remembered so that DriveChosen can go back to it when a drive can't be entered.
  // It is -1, no entry, if the root is not in the list.
  driveIndex_ = drives_->findText(Qs(root));
  drives_->setCurrentIndex(driveIndex_);
}

void CDirPickerDlg::OpenAlongPath() {
  // Deleting the items changes the selection, which rewrites path_: keep it.
  const std::string wanted = path_;
  // Tells a ListSubfolders call that is still waiting in processEvents that its items are gone, so
  // it stops instead of adding to a deleted item.
  ++generation_;
  tree_->clear();
  path_ = wanted;
  const std::string found = RootOf(path_);
  const std::string root = found.empty() ? std::string(1, '/') : found;
  const QStringList names =
      Qs(path_.substr(root.size())).split(QLatin1Char('/'), Qt::SkipEmptyParts);

  auto* current = new QTreeWidgetItem(QStringList(Qs(root)));
  current->setIcon(0, closed_);
  tree_->addTopLevelItem(current);
  ListSubfolders(current, root);
  for (const QString& name : names) {
    // Expanding triggers ItemExpanded, which lists the folder's children. Without it the search
    // below would find only the placeholder.
    current->setExpanded(true);
    // Prefer the folder of exactly this name; on a case-blind match take the first.
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < current->childCount() && next == nullptr; ++i) {
      if (current->child(i)->text(0) == name) next = current->child(i);
    }
    for (int i = 0; i < current->childCount() && next == nullptr; ++i) {
      if (current->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
        next = current->child(i);
    }
    // If part of the path is not in the tree, the deepest folder found gets selected, and
    // SelectionChanged then shortens path_ to match it.
    if (next == nullptr) break;
    current = next;
  }
  current->setExpanded(true);
  tree_->setCurrentItem(current);
  tree_->scrollToItem(current);
}

void CDirPickerDlg::ResetToDriveRoot() {
  // Deleting the items changes the selection, which rewrites path_: keep the root.
  const std::string root = path_;
  ++generation_;
  tree_->clear();
  path_ = root;
  auto* item = new QTreeWidgetItem(QStringList(Qs(root)));
  item->setIcon(0, closed_);
  tree_->addTopLevelItem(item);
  ListSubfolders(item, root);
  tree_->setCurrentItem(item);
}

// A binary search finds the place, as the directory is read in no set order. With "alpha", "Beta",
// "gamma" present, "Delta" compares after "Beta" and before "gamma" and goes in at index 2. Names
// equal but for case are ordered by the case-sensitive comparison.
QTreeWidgetItem* CDirPickerDlg::AddFolder(QTreeWidgetItem* parent, const QString& name) {
  // Siblings stay sorted by name, ignoring case first.
  int lo = 0;
  int hi = parent->childCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const QString other = parent->child(mid)->text(0);
    int c = other.compare(name, Qt::CaseInsensitive);
    if (c == 0) c = other.compare(name, Qt::CaseSensitive);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  auto* item = new QTreeWidgetItem(QStringList(name));
  item->setIcon(0, closed_);
  parent->insertChild(lo, item);
  return item;
}

// Lists one level only. A child that has subfolders gets an empty placeholder, which gives it an
// expand arrow; ItemExpanded replaces that with the real entries when the user opens it.
void CDirPickerDlg::ListSubfolders(QTreeWidgetItem* item, const std::string& directory) {
  const int generation = generation_;
  const QPointer<CDirPickerDlg> self(this);
  QDirIterator it(Qs(directory), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  while (it.hasNext()) {
    it.next();
    const QString name = it.fileName();
    QTreeWidgetItem* child = AddFolder(item, name);
    if (HasSubfolder(it.filePath())) child->addChild(new QTreeWidgetItem(QStringList(QString())));
    // Keep the dialog alive while a large folder is listed.
    if (throttle_.Due()) {
      QCoreApplication::processEvents();
      // The dialog itself may have been deleted while events ran, so self is tested before
      // generation_, which is a member, is read.
      if (self.isNull() || generation != generation_) return;  // the tree was rebuilt meanwhile
    }
  }
  item->setExpanded(true);
}

// Names are collected from the item upwards and then added in reverse: root "/mnt/usb/" with b
// inside a gives "/mnt/usb/a/b/". A null item gives an empty string.
std::string CDirPickerDlg::BuildItemPath(const QTreeWidgetItem* item) const {
  if (item == nullptr) return std::string();
  std::vector<std::string> names;
  const QTreeWidgetItem* top = item;
  while (top->parent() != nullptr) {
    names.push_back(Ss(top->text(0)));
    top = top->parent();
  }
  std::string path = WithTrailingSlash(Ss(top->text(0)));
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += *it + "/";
  return path;
}

void CDirPickerDlg::ItemExpanded(QTreeWidgetItem* item) {
  item->setIcon(0, open_);
  // The placeholder is there only until the first expansion. Later ones keep the children already
  // listed and don't read the disk again.
  if (item->childCount() > 0 && IsPlaceholder(item->child(0))) {
    delete item->takeChild(0);
    ListSubfolders(item, BuildItemPath(item));
  }
}

void CDirPickerDlg::SelectionChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  // With no current item, as can happen while the tree is cleared, path_ keeps its value.
  if (item != nullptr && !IsPlaceholder(item)) path_ = BuildItemPath(item);
  typed_->setText(Qs(path_));
  typed_->setModified(false);
}

void CDirPickerDlg::DriveChosen(int index) {
  const std::string root = Ss(drives_->itemText(index));
  // Entering the root comes first, before any member changes, so a failure needs only the combo
  // box put back.
  if (!QDir::setCurrent(Qs(root))) {
    // A file system that can't be entered: keep the tree and the selection.
    drives_->setCurrentIndex(driveIndex_);
    return;
  }
  driveIndex_ = index;
  path_ = root;
  ResetToDriveRoot();
}

}  // namespace korv
