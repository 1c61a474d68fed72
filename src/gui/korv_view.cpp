// SPDX-License-Identifier: MIT
#include "gui/korv_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/document.h"
#include "gui/commands.h"
#include "gui/file_details.h"
#include "gui/file_list_model.h"
#include "gui/file_survey.h"
#include "gui/filename_dlg.h"
#include "gui/object_names.h"
#include "gui/svg_icon.h"
#include "gui/ui_seam.h"
#include "platform/files.h"
#include "platform/move_file.h"

namespace korv {

namespace {

// Shows the wait cursor for the length of one list edit.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to
  // a scope keeps that true on early returns, and copying is barred because a copy would restore a
  // second time.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The list; while it is empty it says how to fill it.
class FileListView : public QTreeView {
 public:
  using QTreeView::QTreeView;

 protected:
  // The hint is drawn over the normal painting, and just while the model has no rows.
  void paintEvent(QPaintEvent* event) override {
    QTreeView::paintEvent(event);
    if (model() == nullptr || model()->rowCount() > 0) return;
    // An item view's paint events are for its viewport, so the painter must be opened on that and
    // not on the view itself.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
               CKorvView::tr("Drop files here or press F2"));
  }
};

}  // namespace

// Makes the model and an empty layout; the list widget waits for OnInitialUpdate. Until then list_
// is null, which is why many methods here test it first.
CKorvView::CKorvView(QWidget* parent, CKorvDoc& doc, UiSeam& seam)
    : QWidget(parent), doc_(doc), seam_(seam), model_(new FileListModel(doc, this)) {
  setObjectName(QStringLiteral("CKorvView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// The busy cursor belongs to the whole application and would otherwise outlast the view that set
// it.
CKorvView::~CKorvView() { DropPendingDetails(); }

// The first call builds the list and its connections. Later calls skip that and just refill it, so
// nothing is connected twice.
void CKorvView::OnInitialUpdate() {
  if (list_ == nullptr) {
    list_ = new FileListView(this);
    list_->setObjectName(ObjName("list", kListId));
    list_->setAccessibleName(tr("File list"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);  // rows are measured once, not each
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setFrameShape(QFrame::StyledPanel);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter see Delete and Enter before the tree view handles them.
    list_->installEventFilter(this);
    SetUpColumns();
    layout()->addWidget(list_);
    // The selection model comes into being with setModel, so this connection has to follow that
    // call.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CKorvView::ListChanged);
    // The clicked index is not passed on: the double click has already made its row the current
    // one, and ShowDetails works on the caret.
    connect(list_, &QTreeView::doubleClicked, this, [this] { ShowDetails(); });
    connect(list_, &QWidget::customContextMenuRequested, this, &CKorvView::ShowContextMenu);
    connect(model_, &FileListModel::Surveyed, this, &CKorvView::DetailsArrived);
    // Coming back to the window (from a file manager or an editor), files
    // changed meanwhile are read again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive) model_->Recheck();
    });
  }
  RefillList();
}

// Call this after the list has its model, since the header takes its sections from there.
void CKorvView::SetUpColumns() {
  QHeaderView* header = list_->header();
  header->setObjectName(QStringLiteral("header%1").arg(kListId));
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // Section -1 means that no column is marked as sorted.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSectionsMovable(false);
  // The name takes what the others leave; they are as wide as a typical
  // entry, measured once (measuring every row would cost thousands of rows).
  header->setSectionResizeMode(FileListModel::kName, QHeaderView::Stretch);
  const QFontMetrics m = list_->fontMetrics();
  const int pad = m.horizontalAdvance(QLatin1Char('M')) * 2;
  // Sets a column to the wider of sample and title, plus two widths of "M". With a sample of 60
  // pixels, a title of 40 and an "M" of 10, the column gets 60 + 20 = 80. The user can still drag
  // it.
  auto fit = [&](int column, const QString& sample) {
    const QString title = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int width = std::max(m.horizontalAdvance(sample), m.horizontalAdvance(title)) + pad;
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, width);
  };
  fit(FileListModel::kSize, QStringLiteral("999.9 MB"));
  fit(FileListModel::kAttachments, QStringLiteral("999"));
  fit(FileListModel::kFormats, QStringLiteral("MIME, UU"));
  fit(FileListModel::kParts, tr("missing part 99 of 99"));
  fit(FileListModel::kStatus, tr("kept as .partial"));
  header->setMinimumSectionSize(m.horizontalAdvance(QStringLiteral("MMM")));
  connect(header, &QHeaderView::sectionClicked, this, &CKorvView::SortBy);
  // An edit of the order after a sort leaves the list unsorted.
  auto unsorted = [header] {
    if (header->sortIndicatorSection() >= 0) header->setSortIndicator(-1, Qt::AscendingOrder);
  };
  // Insertions and moves can break the sorted order. Removing rows cannot, so the removal signal
  // is left unconnected.
  connect(model_, &QAbstractItemModel::rowsInserted, header, unsorted);
  connect(model_, &QAbstractItemModel::rowsMoved, header, unsorted);
}

void CKorvView::SortBy(int column) {
  QHeaderView* header = list_->header();
  // The indicator has already moved to the section clicked, with its order.
  const Qt::SortOrder order =
      header->sortIndicatorSection() == column ? header->sortIndicatorOrder() : Qt::AscendingOrder;
  WaitCursor wait;
  model_->sort(column, order);
  // Set once more after the sort, because any row moves the model reports during it would have
  // cleared the indicator through the handler in SetUpColumns.
  header->setSortIndicator(column, order);
  Q_EMIT ListChanged();
}

// The row that commands act on, kept within the list: with 5 rows, no current row (-1) gives 0 and
// a stale 7 gives 4. The result is -1 when there is no list or no entry.
int CKorvView::Caret() const {
  if (list_ == nullptr || Total() == 0) return -1;
  // A list box's caret starts on its first entry.
  return std::clamp(list_->currentIndex().row(), 0, Total() - 1);
}

// Unlike Caret(), this reports -1 when no row is current, instead of falling back to the first.
int CKorvView::CurrentRow() const { return list_ == nullptr ? -1 : list_->currentIndex().row(); }

// Returns -1 when nothing is selected, which ends the loops in Delete and Cut. The indexes come in
// no promised order, hence the search for the minimum. Callers must have checked list_.
int CKorvView::LowestSelected() const {
  int lowest = -1;
  for (const QModelIndex& i : list_->selectionModel()->selectedIndexes())
    if (lowest < 0 || i.row() < lowest) lowest = i.row();
  return lowest;
}

// Adds the row to the selection without clearing what is selected. NoUpdate moves the caret alone,
// and the Rows flag widens the selection from the one cell to its whole row.
void CKorvView::SelectRow(int row, bool makeCurrent) {
  if (makeCurrent)
    list_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
  list_->selectionModel()->select(model_->index(row),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Returns false while there is no list to show the entry in. The text measured follows the
// Fullpath setting: the whole path or just its name part.
bool CKorvView::InsertEntry(const std::string& path) {
  if (list_ == nullptr) return false;
  model_->AnnounceAppended(path);
  UpdateHorizontalExtent(Qs(doc_.GetSettings().Fullpath ? path : NamePart(path)));
  Q_EMIT ListChanged();
  return true;
}

// Has two uses: a non-empty text can only widen the kept width (200 stays 200 for a text of 150
// and becomes 260 for one of 260), while an empty text measures all rows anew. Removing or
// renaming entries needs the second, as the widest one may be gone.
void CKorvView::UpdateHorizontalExtent(const QString& text) {
  // The list scrolls horizontally by itself as far as its widest entry; the
  // width is kept for the document, which resets it after each operation.
  if (list_ == nullptr) return;
  const QFontMetrics metrics = list_->fontMetrics();
  if (!text.isEmpty()) {
    maxTextWidth_ = std::max(maxTextWidth_, metrics.horizontalAdvance(text));
    return;
  }
  maxTextWidth_ = 0;
  for (int i = 0; i < Total(); ++i)
    maxTextWidth_ = std::max(maxTextWidth_, metrics.horizontalAdvance(model_->DisplayText(i)));
}

void CKorvView::RefillList() {
  if (list_ == nullptr) return;
  model_->Refill();
  UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

void CKorvView::ClearList() {
  // The file whose details are awaited is leaving the list, so the wait and its busy cursor end
  // with it.
  DropPendingDetails();
  model_->AnnounceCleared();
  Q_EMIT ListChanged();
}

void CKorvView::Sync() {
  model_->Sync();
  Q_EMIT ListChanged();
}

void CKorvView::FocusList() {
  if (list_ != nullptr) list_->setFocus(Qt::ActiveWindowFocusReason);
}

// Counts the model's rows. Methods that index doc_.Files() check that container's size for
// themselves.
int CKorvView::Total() const { return model_->rowCount(); }

int CKorvView::SelectedCount() const {
  if (list_ == nullptr) return 0;
  // A selected row yields one index per column, so two rows of six columns give twelve indexes;
  // the set brings them back to 2.
  QSet<int> rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedIndexes()) rows.insert(i.row());
  return static_cast<int>(rows.size());
}

void CKorvView::MoveUp() { MoveCaretEntry(true); }

void CKorvView::MoveDown() { MoveCaretEntry(false); }

// Moves the caret entry, whatever else is selected, and needs at least two entries. With four
// rows, up from row 0 goes to 3 and down from row 3 goes to 0.
void CKorvView::MoveCaretEntry(bool up) {
  if (list_ == nullptr || doc_.Files().size() < 2 || Total() < 2) return;
  const int c = Caret();
  const int n = Total();
  // Up from the first entry goes round to the end, down from the last to the top.
  const int to = up ? (c == 0 ? n - 1 : c - 1) : (c == n - 1 ? 0 : c + 1);
  model_->Move(c, to);
  // The caret follows the moved entry, so repeated moves carry the same one along.
  SelectRow(to, true);
  Q_EMIT ListChanged();
}

void CKorvView::Delete() {
  if (list_ == nullptr || doc_.Files().empty() || SelectedCount() == 0) return;
  WaitCursor wait;
  // The lowest selected row is looked up afresh each time because rows shift: with 1 and 3
  // selected, row 1 goes first and the old row 3 is then found at 2. The loop ends only because
  // Take removes the row from the selection too. The entries taken are dropped, not put in
  // buffer_.
  for (int i = LowestSelected(); i >= 0; i = LowestSelected()) (void)model_->Take(i);
  doc_.Files().shrink_to_fit();
  UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

// Works like Delete, but keeps the entries in buffer_ in list order. The buffer is not emptied
// first, so several cuts add up until a paste.
void CKorvView::Cut() {
  if (list_ == nullptr) return;
  WaitCursor wait;
  bool cut = false;
  for (int i = LowestSelected(); i >= 0 && i < Total(); i = LowestSelected()) {
    buffer_.push_back(model_->Take(i));
    cut = true;
  }
  if (cut) UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

void CKorvView::Paste() {
  if (list_ == nullptr) return;
  WaitCursor wait;
  const int c = Total() == 0 ? -1 : Caret();
  // With the caret on row 2 and three entries in the buffer, they go to rows 3, 4 and 5. In an
  // empty list c is -1, so they start at row 0.
  const int s = c + 1;  // just after the caret entry
  const int k = static_cast<int>(buffer_.size());
  if (c < 0) {
    list_->clearSelection();
  } else {
    list_->selectionModel()->select(model_->index(c), QItemSelectionModel::Deselect);
  }
  for (int i = 0; i < k; ++i) {
    // Counting the target row up with i keeps the entries in the order they were cut.
    model_->Insert(s + i, buffer_[static_cast<std::size_t>(i)]);
    UpdateHorizontalExtent(model_->DisplayText(s + i));
  }
  for (int i = 0; i < (k < 2 ? std::min(k, 1) : k); ++i) SelectRow(s + i, false);
  // A paste uses the buffer up; pasting again inserts nothing.
  buffer_.clear();
  Q_EMIT ListChanged();
}

void CKorvView::DeselectAll() {
  // Clearing the selection leaves the current row alone, so commands that work on the caret still
  // have their entry.
  if (list_ != nullptr) list_->clearSelection();
}

// Acts on the caret entry, not on the selection. The file is moved on disk first and the list
// changes only if that succeeded, so a cancel or an error leaves the entry as it was.
void CKorvView::RenameOrMove() {
  FileList& files = doc_.Files();
  if (list_ == nullptr || files.empty()) return;
  const int c = Caret();
  if (c < 0 || c >= static_cast<int>(files.size())) return;
  // A copy, so the error message can still name the old path whatever happens to the list while
  // the dialog is open.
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
  // Zero means success; any other value is an errno code. An existing target is reported as EEXIST
  // instead of being replaced.
  if (const int err = MoveFileNoReplace(oldPath, newPath)) {
    // The reason goes under the path: the user can act on "target exists".
    const std::string reason = err == EEXIST ? "target exists" : std::strerror(err);
    seam_.ShowMessage(this, {"Error renaming file:\n" + oldPath + "\n" + reason, "Rename Failed!",
                             Buttons::Ok, Icon::Error});
    return;
  }
  // The new line shows the full path until the list is next refilled.
  model_->Rename(c, newPath);
  UpdateHorizontalExtent(QString());
  Q_EMIT ListChanged();
}

// Shows the details at once if the caret entry has been surveyed. Otherwise it notes the path and
// returns, and DetailsArrived shows them when the survey comes in.
void CKorvView::ShowDetails() {
  const FileList& files = doc_.Files();
  if (list_ == nullptr || files.empty()) return;
  const int c = Caret();
  if (c < 0 || c >= static_cast<int>(files.size())) return;
  const FileSurvey* survey = model_->SurveyOf(c);
  if (survey == nullptr) {
    // Read in the background first: the window stays usable meanwhile.
    if (pendingDetails_.empty()) QApplication::setOverrideCursor(Qt::BusyCursor);
    // A second request while one is waiting replaces the path but sets no further cursor, matching
    // the single restore in DropPendingDetails.
    pendingDetails_ = files[static_cast<std::size_t>(c)];
    return;
  }
  // Ends a wait for another file as well, so that its details do not pop up later, and takes the
  // busy cursor away before the message appears.
  DropPendingDetails();
  seam_.ShowMessage(this, {DescribeFile(files[static_cast<std::size_t>(c)], *survey),
                           "File Details", Buttons::Ok, Icon::Information});
}

// Runs for each Surveyed signal, whichever file it concerns, so it first has to find out whether
// the awaited one is ready.
void CKorvView::DetailsArrived() {
  if (pendingDetails_.empty()) return;
  const FileList& files = doc_.Files();
  // Looked up by path, not by a remembered row, because the list may have been sorted or edited
  // during the wait.
  const auto it = std::find(files.begin(), files.end(), pendingDetails_);
  if (it == files.end()) {
    DropPendingDetails();
    return;
  }
  const int row = static_cast<int>(it - files.begin());
  const FileSurvey* survey = model_->SurveyOf(row);
  // The awaited file is still unread; the path and cursor stay for a later signal.
  if (survey == nullptr) return;
  // Copied because DropPendingDetails clears the member. The wait must end before the message is
  // shown, or another signal arriving while it is open could show the same details twice.
  const std::string path = pendingDetails_;
  DropPendingDetails();
  seam_.ShowMessage(this,
                    {DescribeFile(path, *survey), "File Details", Buttons::Ok, Icon::Information});
}

// Keeps the rule that the busy cursor is set exactly while pendingDetails_ is non-empty. With
// nothing pending it must not restore, as that would pop a cursor set by someone else.
void CKorvView::DropPendingDetails() {
  if (pendingDetails_.empty()) return;
  pendingDetails_.clear();
  QApplication::restoreOverrideCursor();
}

void CKorvView::SetDefaultDirectory(bool decoding) {
  // The desktop's own folder chooser, opening at the folder set now; "Clear
  // Default Directory" empties it, which a folder chooser cannot.
  const std::string& current = decoding ? doc_.GetSettings().DecPath : doc_.GetSettings().EncPath;
  const QString caption = decoding ? tr("Set/view your default Decoding directory...")
                                   : tr("Set/view your default Encoding directory...");
  const QString chosen = seam_.AskDirectory(this, caption, Qs(current));
  // An empty answer means the chooser was cancelled, and the setting stays as it is.
  if (chosen.isEmpty()) return;
  if (decoding) {
    doc_.SetDecPath(Ss(chosen));
  } else {
    doc_.SetEncPath(Ss(chosen));
  }
}

// Builds the menu afresh, so the enabled states match the list, buffer and clipboard at that
// moment. Entries do not run anything here: each emits CommandRequested with its id. The caller
// owns the menu, and deleting it also detaches it from the view.
std::unique_ptr<QMenu> CKorvView::BuildContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("menu141"));
  auto add = [&](const QString& text, int id, bool enabled) {
    QAction* a = menu->addAction(text);
    a->setObjectName(ObjName("ctx", id));
    a->setEnabled(enabled);
    // The main menu's image and keys, shown here for reference; the keys
    // themselves belong to the main window.
    if (const cmd::Command* c = cmd::Find(id)) {
      if (c->image != nullptr)
        a->setIcon(SvgIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(c->image))));
      if (c->keys != nullptr) {
        a->setShortcuts(QKeySequence::listFromString(QLatin1String(c->keys)));
        // With a window-wide context the same keys would exist twice, and Qt runs neither action
        // when a shortcut is ambiguous.
        a->setShortcutContext(Qt::WidgetShortcut);
        // Some platforms hide shortcuts in context menus unless this is set.
        a->setShortcutVisibleInContextMenu(true);
      } else if (id == cmd::kDelete) {
        // The command table lists no keys for Delete; the key is handled in eventFilter and is
        // named here just for display.
        a->setShortcut(QKeySequence(Qt::Key_Delete));
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
      }
    }
    // The id is captured by value because the signal comes long after this call has returned.
    connect(a, &QAction::triggered, this, [this, id] { Q_EMIT CommandRequested(id); });
  };
  const bool haveFiles = !doc_.Files().empty();
  const bool haveBuffer = !buffer_.empty();
  add(tr("&Cut"), cmd::kCut, haveFiles);
  add(tr("&Paste"), cmd::kPaste, haveBuffer);
  // Can stay enabled without a selection, since Delete() returns early when no row is selected.
  add(tr("&Delete"), cmd::kDelete, true);
  add(tr("Clear &Buffer"), cmd::kClearBuffer, haveBuffer);
  menu->addSeparator();
  add(tr("Move &Up"), cmd::kMoveUp, true);
  add(tr("Move D&own"), cmd::kMoveDown, true);
  menu->addSeparator();
  add(tr("Deselect &All"), cmd::kDeselectAll, true);
  menu->addSeparator();
  add(tr("File &Details..."), cmd::kDetails, haveFiles);
  add(tr("&Rename/Move File..."), cmd::kRename, haveFiles);
  menu->addSeparator();
  add(tr("Add Files to Listbox"), cmd::kAddFiles, true);
  add(tr("Decode File(s)"), cmd::kDecode, true);
  add(tr("Encode File(s)"), cmd::kEncode, true);
  add(tr("Decode from Clipboard"), cmd::kDecodeClipboard, doc_.CanDecodeClipboard());
  add(tr("Encode to Clipboard"), cmd::kEncodeClipboard, true);
  return menu;
}

void CKorvView::ShowContextMenu(const QPoint& pos) {
  std::unique_ptr<QMenu> menu = BuildContextMenu();
  // The position is relative to the viewport, not to the list widget with its header and frame.
  // exec() blocks until the menu closes, so the menu lives long enough.
  menu->exec(list_->viewport()->mapToGlobal(pos));
}

bool CKorvView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Matches the bare key only, so combinations such as Shift+Delete pass on to the list.
    // Returning true below keeps the tree view from handling the key as well.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      Delete();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier) {
      ShowDetails();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace korv
