// SPDX-License-Identifier: MIT
#include "gui/file_list_model.h"

#include "app/document.h"
#include "gui/object_names.h"
#include "platform/files.h"

namespace korv {

FileListModel::FileListModel(CKorvDoc& doc, QObject* parent)
    : QAbstractListModel(parent), doc_(doc), shown_(static_cast<int>(doc.Files().size())) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

const std::string& FileListModel::Path(int row) const {
  static const std::string kNone;
  const FileList& files = doc_.Files();
  return row >= 0 && row < static_cast<int>(files.size()) ? files[static_cast<std::size_t>(row)]
                                                          : kNone;
}

QString FileListModel::DisplayText(int row) const {
  const std::string& path = Path(row);
  if (doc_.GetSettings().Fullpath || (!shownInFull_.empty() && path == shownInFull_))
    return Qs(path);
  return Qs(NamePart(path));
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return QVariant();
  // An entry the last decode kept says what happened to it.
  const InputResult* mark = doc_.MarkOf(Path(index.row()));
  const QString said = mark ? QStringLiteral("  [%1]").arg(tr(InputResultText(*mark))) : QString();
  if (role == Qt::DisplayRole) return DisplayText(index.row()) + said;
  if (role == Qt::ToolTipRole) return Qs(Path(index.row())) + said;
  if (role == kResultRole) return mark ? static_cast<int>(*mark) : QVariant();
  return QVariant();
}

void FileListModel::Insert(int row, std::string path) {
  FileList& files = doc_.Files();
  beginInsertRows(QModelIndex(), row, row);
  files.insert(files.begin() + row, std::move(path));
  ++shown_;
  endInsertRows();
}

std::string FileListModel::Take(int row) {
  FileList& files = doc_.Files();
  beginRemoveRows(QModelIndex(), row, row);
  std::string path = std::move(files[static_cast<std::size_t>(row)]);
  files.erase(files.begin() + row);
  --shown_;
  endRemoveRows();
  return path;
}

void FileListModel::Move(int from, int to) {
  if (from == to) return;
  FileList& files = doc_.Files();
  // Qt counts the destination before the move: one further when moving down.
  beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
  std::string path = std::move(files[static_cast<std::size_t>(from)]);
  files.erase(files.begin() + from);
  files.insert(files.begin() + to, std::move(path));
  endMoveRows();
}

void FileListModel::Rename(int row, std::string path) {
  shownInFull_ = path;
  doc_.Files()[static_cast<std::size_t>(row)] = std::move(path);
  Q_EMIT dataChanged(index(row), index(row));
}

void FileListModel::Refill() {
  beginResetModel();
  shownInFull_.clear();
  shown_ = static_cast<int>(doc_.Files().size());
  endResetModel();
}

void FileListModel::AnnounceCleared() {
  beginResetModel();
  shown_ = 0;
  endResetModel();
}

void FileListModel::AnnounceAppended() {
  beginInsertRows(QModelIndex(), shown_, shown_);
  ++shown_;
  endInsertRows();
}

void FileListModel::Sync() {
  const int size = static_cast<int>(doc_.Files().size());
  if (size != shown_) {
    beginResetModel();
    shown_ = size;
    endResetModel();
  } else if (size > 0) {
    // Entries may have been replaced in place (converted copies).
    Q_EMIT dataChanged(index(0), index(size - 1));
  }
}

}  // namespace korv
