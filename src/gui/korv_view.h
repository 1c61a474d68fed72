// SPDX-License-Identifier: MIT
// CKorvView: the main window's list of input files. The list shows the
// document's FileList through one model; every edit here goes through that
// model, so entry i on screen is always entry i of the FileList (sorting by
// a column reorders the FileList itself). Cut entries wait in the view's
// private buffer.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QTreeView;

namespace korv {

class CKorvDoc;
class FileListModel;
class UiSeam;

class CKorvView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListId = 61204;

  CKorvView(QWidget* parent, CKorvDoc& doc, UiSeam& seam);
  ~CKorvView() override;

  // Creates the list (once) and shows the FileList afresh.
  void OnInitialUpdate();
  bool ListExists() const { return list_ != nullptr; }
  QTreeView* List() const { return list_; }
  FileListModel& Model() const { return *model_; }

  // The document appends one path at the end of its list (before or after this call).
  bool InsertEntry(const std::string& path);
  // Measures one displayed text, or every entry when `text` is empty.
  void UpdateHorizontalExtent(const QString& text);
  void RefillList();
  // The document empties its list.
  void ClearList();
  // Catches up with changes the document made to its list without a word.
  void Sync();
  int MaxTextWidth() const { return maxTextWidth_; }
  void SetMaxTextWidth(int width) { maxTextWidth_ = width; }
  void FocusList();

  // Commands of the list.
  void MoveUp();
  void MoveDown();
  void Delete();
  void Cut();
  void Paste();
  void ClearBuffer() {
    buffer_.clear();
    Q_EMIT ListChanged();
  }
  void DeselectAll();
  void RenameOrMove();
  // Shows what the entry under the caret holds, from its survey; when that
  // is still to come, the box opens once it is in.
  void ShowDetails();
  void SetDefaultDirectory(bool decoding);

  const std::vector<std::string>& PrivateBuffer() const { return buffer_; }
  int Total() const;
  int SelectedCount() const;
  int CurrentRow() const;
  // Context menu 141, grayed as the commands allow; its items send CommandRequested.
  std::unique_ptr<QMenu> BuildContextMenu();

 Q_SIGNALS:
  void ListChanged();
  void CommandRequested(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Caret() const;
  int LowestSelected() const;
  void MoveCaretEntry(bool up);
  void SelectRow(int row, bool makeCurrent);
  void ShowContextMenu(const QPoint& pos);
  void SetUpColumns();
  void SortBy(int column);
  void DetailsArrived();
  void DropPendingDetails();

  CKorvDoc& doc_;
  UiSeam& seam_;
  FileListModel* model_;
  QTreeView* list_ = nullptr;
  std::vector<std::string> buffer_;  // cut paths waiting to be pasted
  int maxTextWidth_ = 0;
  std::string pendingDetails_;  // the path whose details wait for its survey
};

}  // namespace korv
