// SPDX-License-Identifier: MIT
// The document's FileList as a Qt list model: the main window's list shows
// the document's own vector, with no copy. Every edit made here changes the
// FileList and tells the views in the same step.
//
// The document also changes its list by itself (adding, clearing after an
// operation). It says so through its host before or after the change:
// AnnounceCleared and AnnounceAppended keep the number of rows the views know
// in step, and Sync catches up with anything else.
#pragma once

#include <QAbstractListModel>
#include <string>

namespace korv {

class CKorvDoc;

class FileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The InputResult the last decode left an entry with (an int), if any.
  static constexpr int kResultRole = Qt::UserRole + 1;

  FileListModel(CKorvDoc& doc, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The text a row shows: the full path or only the name, as "Display
  // &Fullpath" says; a renamed row shows its full path until the next Refill.
  QString DisplayText(int row) const;
  const std::string& Path(int row) const;

  void Insert(int row, std::string path);
  std::string Take(int row);
  void Move(int from, int to);
  void Rename(int row, std::string path);
  // Shows the FileList afresh (after "Display &Fullpath").
  void Refill();

  // The document is emptying its list / has appended (or is about to append) one path.
  void AnnounceCleared();
  void AnnounceAppended();
  // Brings the views up to date with whatever the document did to its list.
  void Sync();

 private:
  CKorvDoc& doc_;
  int shown_ = 0;            // rows the views know of
  std::string shownInFull_;  // the path of the last rename
};

}  // namespace korv
