// SPDX-License-Identifier: MIT
#include "gui/file_list_model.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "app/document.h"
#include "app/run_options.h"
#include "codecs/format_table.h"
#include "gui/object_names.h"
#include "gui/survey_worker.h"
#include "platform/files.h"

namespace korv {

// Serves the document's own file list to the views as table rows and keeps, by path, what the
// survey worker found in each file. A path enters through Queue, goes to the worker and comes back
// through Receive; from then on EntryOf lets the column texts use it. shown_ is the row count the
// views were told and may differ for a while from the list's size, so Insert and Take change both
// between Qt's begin and end calls. A change in which files are listed, or a batch of surveys,
// sets setsDirty_, and the merged parts are gathered again when next needed.
FileListModel::FileListModel(CKorvDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc), shown_(static_cast<int>(doc.Files().size())) {
  // The worker's results come back on this object's thread, in order.
  worker_ = std::make_unique<SurveyWorker>([this](std::vector<SurveyResult> results) {
    // With this object as the context, Qt drops a call still queued when the model is destroyed.
    QMetaObject::invokeMethod(
        this, [this, r = std::move(results)]() mutable { Receive(std::move(r)); },
        Qt::QueuedConnection);
  });
  TakeOptions();
}

// The worker's callback captures this, so the worker is stopped while the members still exist.
FileListModel::~FileListModel() { StopSurvey(); }

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

// A row out of range gives a shared empty string, so callers need no check of their own. The
// reference points into the document's list and does not outlast an edit of it.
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

// Null both for a path never queued and for one whose survey is still to come; callers treat the
// two alike.
const FileListModel::Entry* FileListModel::EntryOf(int row) const {
  const auto it = entries_.find(Path(row));
  return it == entries_.end() || !it->second.done ? nullptr : &it->second;
}

// Joins the sections of all listed files by id, so a set split over several files is judged as a
// whole. If one file has parts 1 and 2 and another 2 and 3, the set ends up with 1, 2, 3. The
// largest total wins, as a section may not know its own and have 0.
void FileListModel::GatherSets() const {
  if (!setsDirty_) return;
  setsDirty_ = false;
  sets_.clear();
  for (const std::string& path : doc_.Files()) {
    const auto it = entries_.find(path);
    if (it == entries_.end() || !it->second.done) continue;
    for (const SurveyedSection& s : it->second.survey.sections) {
      if (s.id.empty()) continue;
      SurveyedSection& set = sets_[s.id];
      set.total = std::max(set.total, s.total);
      set.parts.insert(set.parts.end(), s.parts.begin(), s.parts.end());
    }
  }
  for (auto& [id, set] : sets_) {
    // std::unique drops only neighbouring duplicates, so the parts must be sorted first.
    std::sort(set.parts.begin(), set.parts.end());
    set.parts.erase(std::unique(set.parts.begin(), set.parts.end()), set.parts.end());
  }
}

QString FileListModel::PartsText(const FileSurvey& survey) const {
  if (survey.sections.empty()) return QString();
  GatherSets();
  // The first set that the listed files do not complete speaks for the row.
  for (const SurveyedSection& s : survey.sections) {
    // A section without an id belongs to no set and never makes the row incomplete.
    if (s.id.empty()) continue;
    const auto it = sets_.find(s.id);
    if (it == sets_.end() || it->second.Complete()) continue;
    const SurveyedSection& set = it->second;
    if (set.total == 0) return tr("missing (total unknown)");
    QStringList numbers;
    // At most three numbers are listed: with parts 1 and 2 of 8 present, six are missing and the
    // text reads "missing parts 3, 4, 5, … of 8".
    for (uint32_t n : set.Missing(3)) numbers << QString::number(n);
    if (set.MissingCount() > static_cast<uint64_t>(numbers.size()))
      numbers << QStringLiteral("\u2026");
    return set.MissingCount() == 1
               ? tr("missing part %1 of %2")
                     .arg(numbers.join(QStringLiteral(", ")), QString::number(set.total))
               : tr("missing parts %1 of %2")
                     .arg(numbers.join(QStringLiteral(", ")), QString::number(set.total));
  }
  return tr("complete");
}

QString FileListModel::StatusText(int row) const {
  // The mark left by the last decode goes before anything the survey has to say.
  if (const InputResult* mark = doc_.MarkOf(Path(row))) return tr(InputResultText(*mark));
  const Entry* e = EntryOf(row);
  if (e == nullptr || e->survey.readable) return QString();
  return e->survey.stamp.exists ? tr("cannot be read") : tr("file not found");
}

QString FileListModel::CellText(int row, int column) const {
  if (column == kName) return DisplayText(row);
  if (column == kStatus) return StatusText(row);
  const Entry* e = EntryOf(row);
  if (e == nullptr) return column == kAttachments ? QStringLiteral("\u2026") : QString();
  const FileSurvey& s = e->survey;
  if (!s.readable) return QString();
  switch (column) {
    case kSize:
      return QLocale().formattedDataSize(static_cast<qint64>(s.stamp.size), 1,
                                         QLocale::DataSizeTraditionalFormat);
    case kAttachments:
      return s.converted ? QString() : QString::number(s.sections.size());
    case kFormats: {
      if (s.converted) return tr("old Mac text, converted first");
      QStringList names;
      for (const SurveyedSection& section : s.sections) {
        const QString name = QString::fromUtf8(FormatOf(section.format).helpName);
        if (!names.contains(name)) names << name;
      }
      return names.join(QStringLiteral(", "));
    }
    case kParts:
      return PartsText(s);
    default:
      return QString();
  }
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, column);
    case Qt::ToolTipRole: {
      // The full path on the name, the whole text elsewhere (a cell may be cut short).
      if (column == kName) return Qs(Path(row));
      if (column == kSize) {
        const Entry* e = EntryOf(row);
        if (e == nullptr || !e->survey.readable) return QVariant();
        return tr("%1 bytes")
            .arg(QLocale().toString(static_cast<qulonglong>(e->survey.stamp.size)));
      }
      const QString text = CellText(row, column);
      return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
      if (column == kSize || column == kAttachments)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant();
    case kResultRole: {
      const InputResult* mark = doc_.MarkOf(Path(row));
      return mark ? static_cast<int>(*mark) : QVariant();
    }
    default:
      return QVariant();
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case kName:
      return tr("Name");
    case kSize:
      return tr("Size");
    case kAttachments:
      return tr("Attachments");
    case kFormats:
      return tr("Formats");
    case kParts:
      return tr("Parts");
    case kStatus:
      return tr("Status");
    default:
      return QVariant();
  }
}

void FileListModel::sort(int column, Qt::SortOrder order) {
  FileList& files = doc_.Files();
  const int n = static_cast<int>(files.size());
  // If the views' row count is out of step with the list, the row mapping below would be wrong, so
  // nothing is sorted until they agree.
  if (n != shown_ || n < 2 || column < 0 || column >= kColumns) return;
  // Numbers sort as numbers (a file not surveyed yet first), the rest as text.
  std::vector<int64_t> numbers(static_cast<std::size_t>(n), -1);
  std::vector<QString> texts(static_cast<std::size_t>(n));
  const bool numeric = column == kSize || column == kAttachments;
  // The sort keys are taken once, before any path is moved, so comparing rows does not build their
  // texts again and again.
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!numeric) {
      texts[at] = CellText(i, column);
      continue;
    }
    const Entry* e = EntryOf(i);
    if (e == nullptr || !e->survey.readable) continue;
    numbers[at] = column == kSize ? static_cast<int64_t>(e->survey.stamp.size)
                                  : static_cast<int64_t>(e->survey.sections.size());
  }
  auto less = [&](int a, int b) {
    const auto x = static_cast<std::size_t>(a);
    const auto y = static_cast<std::size_t>(b);
    if (numeric) return numbers[x] < numbers[y];
    return QString::localeAwareCompare(texts[x], texts[y]) < 0;
  };
  std::vector<int> from(static_cast<std::size_t>(n));  // new row -> old row
  std::iota(from.begin(), from.end(), 0);
  if (order == Qt::AscendingOrder) {
    std::stable_sort(from.begin(), from.end(), less);
  } else {
    // Swapping the arguments, rather than negating the result, keeps the ordering strict and
    // leaves equal rows in their old order.
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) { return less(b, a); });
  }
  // Views save their selection and current row as persistent indexes on this signal, so it must
  // come before the list changes.
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> to(static_cast<std::size_t>(n));  // old row -> new row
  FileList sorted;
  sorted.reserve(files.size());
  for (int i = 0; i < n; ++i) {
    // Turns the mapping round. For the names b, c, a, from is 2, 0, 1 and to becomes 1, 2, 0: old
    // row 0 is now row 1.
    to[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])] = i;
    sorted.push_back(std::move(files[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])]));
  }
  files.swap(sorted);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before)
    after << index(to[static_cast<std::size_t>(i.row())], i.column());
  changePersistentIndexList(before, after);
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Makes sure a path has an entry and the worker knows of it. A path that already has one is left
// alone, even if its file has changed since; Recheck and SurveyOf deal with that.
void FileListModel::Queue(const std::string& path) {
  if (entries_.contains(path)) return;
  if (auto old = retired_.find(path); old != retired_.end()) {
    // Known from before the list was cleared: read again only if it changed.
    const FileStamp stamp = old->second.survey.stamp;
    // The node moves over with done still set, so the columns are filled at once. The stamp was
    // copied first because extract invalidates the iterator.
    entries_.insert(retired_.extract(old));
    worker_->Add(path, stamp);
    return;
  }
  entries_.try_emplace(path);
  worker_->Add(path);
}

void FileListModel::Receive(std::vector<SurveyResult> results) {
  bool any = false;
  for (SurveyResult& r : results) {
    // Results sent before the last AnnounceCleared carry an older generation and are dropped, as
    // is a path whose entry has since been let go.
    if (r.generation != generation_) continue;
    const auto it = entries_.find(r.path);
    if (it == entries_.end()) continue;
    it->second.done = true;
    it->second.survey = std::move(r.survey);
    any = true;
  }
  if (!any) return;
  setsDirty_ = true;
  // The name does not depend on the survey, so the update starts at the size column.
  if (shown_ > 0) Q_EMIT dataChanged(index(0, kSize), index(shown_ - 1, kColumns - 1));
  Q_EMIT Surveyed();
}

const FileSurvey* FileListModel::SurveyOf(int row) {
  const std::string& path = Path(row);
  if (path.empty()) return nullptr;
  auto it = entries_.find(path);
  // Compares with the file as it is on disk now, so this touches the disk on each call for a
  // surveyed row.
  if (it != entries_.end() && it->second.done && it->second.survey.stamp == StampOf(path))
    return &it->second.survey;
  if (it == entries_.end()) it = entries_.try_emplace(path).first;
  // From here until the new result arrives the row's columns count as not surveyed. Surveyed tells
  // the caller when to ask again.
  it->second.done = false;
  worker_->Prioritise(path);
  return nullptr;
}

bool FileListModel::TakeOptions() {
  DecodeOptions o = DecodeOptionsFrom(doc_.GetSettings());
  o.tables = &doc_.Tables();
  // How sections are found and joined decides what a file is said to hold.
  const bool changed = o.Detect != surveyed_.Detect || o.Join != surveyed_.Join;
  surveyed_ = o;
  worker_->SetOptions(o);
  return changed;
}

void FileListModel::Recheck() {
  // Under other detect or join settings every file is read again; its
  // columns keep what they showed until then.
  const bool all = TakeOptions();
  for (const std::string& path : doc_.Files()) {
    const auto it = entries_.find(path);
    if (it == entries_.end()) {
      Queue(path);
    } else if (it->second.done) {
      // Without a stamp the file is read whatever its state; with one the worker can tell whether
      // it changed. An entry not yet done is already with the worker.
      worker_->Add(path, all ? std::nullopt : std::optional<FileStamp>(it->second.survey.stamp));
    }
  }
}

void FileListModel::PauseSurvey(bool paused) { worker_->Pause(paused); }

void FileListModel::StopSurvey() { worker_->Stop(); }

std::size_t FileListModel::Unsurveyed() const {
  std::size_t count = 0;
  for (int row = 0; row < shown_; ++row) count += EntryOf(row) == nullptr ? 1 : 0;
  return count;
}

// row may equal the row count, which appends. The path is queued before it is moved into the list.
void FileListModel::Insert(int row, std::string path) {
  FileList& files = doc_.Files();
  Queue(path);
  setsDirty_ = true;
  beginInsertRows(QModelIndex(), row, row);
  files.insert(files.begin() + row, std::move(path));
  ++shown_;
  endInsertRows();
}

// The survey stays in entries_, so inserting the same path again finds it without another read.
std::string FileListModel::Take(int row) {
  FileList& files = doc_.Files();
  beginRemoveRows(QModelIndex(), row, row);
  std::string path = std::move(files[static_cast<std::size_t>(row)]);
  files.erase(files.begin() + row);
  --shown_;
  endRemoveRows();
  setsDirty_ = true;
  return path;
}

// Here to is the row the file ends up in. With a, b, c, d, Move(0, 2) gives b, c, a, d, and Qt is
// told 3. Equal rows return early because Qt refuses a move onto itself.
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
  // Copied before the path is moved into the list below; DisplayText compares against it.
  shownInFull_ = path;
  Queue(path);
  setsDirty_ = true;
  doc_.Files()[static_cast<std::size_t>(row)] = std::move(path);
  Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
}

void FileListModel::Refill() {
  beginResetModel();
  shownInFull_.clear();
  shown_ = static_cast<int>(doc_.Files().size());
  setsDirty_ = true;
  endResetModel();
  Recheck();
}

// Sets the views to no rows without looking at the list, which may still be full at this point.
void FileListModel::AnnounceCleared() {
  beginResetModel();
  shown_ = 0;
  // Surveys from an earlier clearing go first, so retired_ holds one list's worth. Entries not
  // done have nothing to keep.
  retired_.clear();
  for (auto& [path, entry] : entries_)
    if (entry.done) retired_.emplace(path, std::move(entry));
  entries_.clear();
  generation_ = worker_->Clear();
  setsDirty_ = true;
  endResetModel();
}

// Uses shown_ and not the list's size, so it works whether the document has appended the path
// already or is about to. In the latter case Path gives an empty string until it has.
void FileListModel::AnnounceAppended(const std::string& path) {
  Queue(path);
  setsDirty_ = true;
  beginInsertRows(QModelIndex(), shown_, shown_);
  ++shown_;
  endInsertRows();
}

void FileListModel::Sync() {
  const int size = static_cast<int>(doc_.Files().size());
  setsDirty_ = true;
  // Surveys of files no longer listed are let go once they are many (cut
  // entries waiting to be pasted keep theirs until then).
  if (entries_.size() > 2 * doc_.Files().size() + 64) {
    std::unordered_map<std::string, Entry> kept;
    for (const std::string& path : doc_.Files()) {
      // A path listed twice is not found the second time, its entry having moved already, hence
      // the check.
      auto it = entries_.find(path);
      if (it != entries_.end()) kept.insert(entries_.extract(it));
    }
    entries_.swap(kept);
  }
  // A different count says nothing about which rows changed, so the views start afresh.
  if (size != shown_) {
    beginResetModel();
    shown_ = size;
    endResetModel();
  } else if (size > 0) {
    // Entries may have been replaced in place (converted copies).
    Q_EMIT dataChanged(index(0, 0), index(size - 1, kColumns - 1));
  }
  // Comes after the trimming, so each listed path ends with an entry; those that have one are not
  // read again.
  for (const std::string& path : doc_.Files()) Queue(path);  // entries put in place
}

}  // namespace korv
