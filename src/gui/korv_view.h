// SPDX-License-Identifier: MIT
// CKorvView: the main window's list of input files. Entry i of the list box
// always shows entry i of the document's FileList; every edit here changes
// both at the same index. Cut entries wait in the view's private buffer.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMenu;

namespace korv {

class CKorvDoc;
class UiSeam;

class CKorvView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListId = 61204;

  CKorvView(QWidget* parent, CKorvDoc& doc, UiSeam& seam);

  // Creates the list box (once) and fills it from the FileList.
  void OnInitialUpdate();
  bool ListExists() const { return list_ != nullptr; }
  QListWidget* List() const { return list_; }

  // Shows one path at `index` (-1 = at the end); the FileList is the caller's.
  bool InsertEntry(int index, const std::string& path);
  // Measures one displayed text, or every entry when `text` is empty.
  void UpdateHorizontalExtent(const QString& text);
  void RefillList();
  void ClearList();
  int MaxTextWidth() const { return maxTextWidth_; }
  void SetMaxTextWidth(int width) { maxTextWidth_ = width; }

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
  void SetDefaultDirectory(bool decoding);

  const std::vector<std::string>& PrivateBuffer() const { return buffer_; }
  int Total() const;
  int SelectedCount() const;
  // Context menu 141, grayed as the commands allow; its items send CommandRequested.
  std::unique_ptr<QMenu> BuildContextMenu();

 Q_SIGNALS:
  void ListChanged();
  void CommandRequested(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString DisplayText(const std::string& path) const;
  int Caret() const;
  void MoveCaretEntry(bool up);
  void SelectRow(int row, bool makeCurrent);
  void ShowContextMenu(const QPoint& pos);

  CKorvDoc& doc_;
  UiSeam& seam_;
  QListWidget* list_ = nullptr;
  std::vector<std::string> buffer_;  // cut paths waiting to be pasted
  int maxTextWidth_ = 0;
};

}  // namespace korv
