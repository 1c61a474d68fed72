// SPDX-License-Identifier: MIT
#include "gui/korv_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document.h"
#include "gui/filename_dlg.h"
#include "gui/move_file.h"
#include "gui/object_names.h"
#include "gui/ui_seam.h"
#include "platform/files.h"

namespace korv {

namespace {

// Shows the wait cursor for the length of one list edit.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

int LowestSelected(const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) return i;
  return -1;
}

}  // namespace

CKorvView::CKorvView(QWidget* parent, CKorvDoc& doc, UiSeam& seam)
    : QWidget(parent), doc_(doc), seam_(seam) {
  setObjectName(QStringLiteral("CKorvView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void CKorvView::OnInitialUpdate() {
  if (list_ == nullptr) {
    list_ = new QListWidget(this);
    list_->setObjectName(ObjName("list", kListId));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setFrameShape(QFrame::StyledPanel);
    list_->installEventFilter(this);
    layout()->addWidget(list_);
    connect(list_, &QListWidget::itemSelectionChanged, this, &CKorvView::ListChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { RenameOrMove(); });
    connect(list_, &QWidget::customContextMenuRequested, this, &CKorvView::ShowContextMenu);
  }
  RefillList();
}

QString CKorvView::DisplayText(const std::string& path) const {
  return Qs(doc_.GetSettings().Fullpath ? path : NamePart(path));
}

int CKorvView::Caret() const {
  if (list_ == nullptr || list_->count() == 0) return -1;
  // A list box's caret starts on its first entry.
  return std::clamp(list_->currentRow(), 0, list_->count() - 1);
}

void CKorvView::SelectRow(int row, bool makeCurrent) {
  if (makeCurrent)
    list_->selectionModel()->setCurrentIndex(list_->model()->index(row, 0),
                                             QItemSelectionModel::NoUpdate);
  list_->item(row)->setSelected(true);
}

bool CKorvView::InsertEntry(int index, const std::string& path) {
  if (list_ == nullptr) return false;
  const QString text = DisplayText(path);
  list_->insertItem(index < 0 ? list_->count() : index, text);
  UpdateHorizontalExtent(text);
  Q_EMIT ListChanged();
  return true;
}

void CKorvView::UpdateHorizontalExtent(const QString& text) {
  // The list scrolls horizontally by itself as far as its widest entry; the
  // width is kept for the document, which resets it after each operation.
  const QFontMetrics metrics = list_->fontMetrics();
  if (!text.isEmpty()) {
    maxTextWidth_ = std::max(maxTextWidth_, metrics.horizontalAdvance(text));
    return;
  }
  maxTextWidth_ = 0;
  for (int i = 0; i < list_->count(); ++i)
    maxTextWidth_ = std::max(maxTextWidth_, metrics.horizontalAdvance(list_->item(i)->text()));
}

void CKorvView::RefillList() {
  if (list_ == nullptr) return;
  maxTextWidth_ = 0;
  list_->clear();
  for (const std::string& path : doc_.Files()) InsertEntry(-1, path);
  Q_EMIT ListChanged();
}

void CKorvView::ClearList() {
  if (list_ != nullptr) list_->clear();
  Q_EMIT ListChanged();
}

int CKorvView::Total() const { return list_ == nullptr ? 0 : list_->count(); }

int CKorvView::SelectedCount() const {
  return list_ == nullptr ? 0 : static_cast<int>(list_->selectedItems().size());
}

void CKorvView::MoveUp() { MoveCaretEntry(true); }

void CKorvView::MoveDown() { MoveCaretEntry(false); }

void CKorvView::MoveCaretEntry(bool up) {
  FileList& files = doc_.Files();
  if (list_ == nullptr || files.size() < 2) return;
  const int c = Caret();
  const int n = list_->count();
  // Up from the first entry goes round to the end, down from the last to the top.
  const int to = up ? (c == 0 ? n - 1 : c - 1) : (c == n - 1 ? 0 : c + 1);
  delete list_->takeItem(c);
  list_->insertItem(to, DisplayText(files[static_cast<std::size_t>(c)]));
  SelectRow(to, true);
  std::string path = std::move(files[static_cast<std::size_t>(c)]);
  files.erase(files.begin() + c);
  files.insert(files.begin() + to, std::move(path));
  Q_EMIT ListChanged();
}

void CKorvView::Delete() {
  FileList& files = doc_.Files();
  if (list_ == nullptr || files.empty() || SelectedCount() == 0) return;
  WaitCursor wait;
  for (int i = LowestSelected(list_); i >= 0; i = LowestSelected(list_)) {
    delete list_->takeItem(i);
    files.erase(files.begin() + i);
  }
  files.shrink_to_fit();
  UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

void CKorvView::Cut() {
  if (list_ == nullptr) return;
  FileList& files = doc_.Files();
  WaitCursor wait;
  bool cut = false;
  for (int i = LowestSelected(list_); i >= 0 && i < static_cast<int>(files.size());
       i = LowestSelected(list_)) {
    buffer_.push_back(std::move(files[static_cast<std::size_t>(i)]));
    files.erase(files.begin() + i);
    delete list_->takeItem(i);
    cut = true;
  }
  if (cut) UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

void CKorvView::Paste() {
  if (list_ == nullptr) return;
  FileList& files = doc_.Files();
  WaitCursor wait;
  const int c = list_->count() == 0 ? -1 : Caret();
  const int s = c + 1;  // just after the caret entry
  const int k = static_cast<int>(buffer_.size());
  if (c < 0) {
    list_->clearSelection();
  } else {
    list_->item(c)->setSelected(false);
  }
  for (int i = 0; i < k; ++i) {
    files.insert(files.begin() + s + i, buffer_[static_cast<std::size_t>(i)]);
    InsertEntry(s + i, buffer_[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < (k < 2 ? std::min(k, 1) : k); ++i) list_->item(s + i)->setSelected(true);
  buffer_.clear();
  Q_EMIT ListChanged();
}

void CKorvView::DeselectAll() {
  if (list_ != nullptr) list_->clearSelection();
}

void CKorvView::RenameOrMove() {
  FileList& files = doc_.Files();
  if (list_ == nullptr || files.empty()) return;
  const int c = Caret();
  if (c < 0 || c >= static_cast<int>(files.size())) return;
  const std::string oldPath = files[static_cast<std::size_t>(c)];
  FilenameRequest request;
  request.prompt = "Rename/Move the selected file...";
  request.directory = DirectoryPart(oldPath);
  request.name = NamePart(oldPath);
  CFilenameDlg dialog(this, seam_);
  const FilenameAnswer answer = dialog.AskFilename(request);
  if (!answer.Accepted()) return;

  const std::string newPath = answer.Path();
  WaitCursor wait;
  if (!MoveFileNoReplace(oldPath, newPath)) {
    seam_.ShowMessage(
        this, {"Error renaming file:\n" + oldPath, "Rename Failed!", Buttons::Ok, Icon::Error});
    return;
  }
  files[static_cast<std::size_t>(c)] = newPath;
  // The new line shows the full path until the list is next refilled.
  delete list_->takeItem(c);
  list_->insertItem(c, Qs(newPath));
  UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

void CKorvView::SetDefaultDirectory(bool decoding) {
  Settings& settings = doc_.GetSettings();
  FilenameRequest request;
  request.prompt = decoding ? "Set/view your default Decoding directory..."
                            : "Set/view your default Encoding directory...";
  request.directory = decoding ? settings.DecPath : settings.EncPath;
  request.fileNameMode = false;
  CFilenameDlg dialog(this, seam_);
  const FilenameAnswer answer = dialog.AskFilename(request);
  if (!answer.Accepted()) return;
  if (decoding) {
    doc_.SetDecPath(answer.directory);
  } else {
    doc_.SetEncPath(answer.directory);
  }
}

std::unique_ptr<QMenu> CKorvView::BuildContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("menu141"));
  auto add = [&](const QString& text, int id, bool enabled) {
    QAction* a = menu->addAction(text);
    a->setObjectName(ObjName("ctx", id));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, id] { Q_EMIT CommandRequested(id); });
  };
  const bool haveFiles = !doc_.Files().empty();
  const bool haveBuffer = !buffer_.empty();
  add(tr("&Cut"), 57635, haveFiles);
  add(tr("&Paste"), 57637, haveBuffer);
  add(tr("&Delete"), 32824, true);
  add(tr("Clear &Buffer"), 32819, haveBuffer);
  menu->addSeparator();
  add(tr("Move &Up"), 57645, true);
  add(tr("Move D&own"), 57646, true);
  menu->addSeparator();
  add(tr("Deselect &All"), 32820, true);
  menu->addSeparator();
  add(tr("Add Files to Listbox"), 57603, true);
  add(tr("Decode File(s)"), 57601, true);
  add(tr("Encode File(s)"), 57602, true);
  add(tr("Decode from Clipboard"), 57604, doc_.CanDecodeClipboard());
  add(tr("Encode to Clipboard"), 57605, true);
  return menu;
}

void CKorvView::ShowContextMenu(const QPoint& pos) {
  std::unique_ptr<QMenu> menu = BuildContextMenu();
  menu->exec(list_->viewport()->mapToGlobal(pos));
}

bool CKorvView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      Delete();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace korv
