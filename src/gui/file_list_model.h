// SPDX-License-Identifier: MIT
// The document's FileList as a Qt table model: the main window's list shows
// the document's own vector, with no copy. Every edit made here changes the
// FileList and tells the views in the same step.
//
// The document also changes its list by itself (adding, clearing after an
// operation). It says so through its host before or after the change:
// AnnounceCleared and AnnounceAppended keep the number of rows the views know
// in step, and Sync catches up with anything else.
//
// Besides the name, each row shows what its file holds (size, attachments,
// formats, parts) and what the last decode did with it. What a file holds is
// found by a SurveyWorker in the background and kept here by path, so a row
// keeps it through cut and paste, and a file that changed is read again.
#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <unordered_map>

#include "gui/file_survey.h"

namespace korv {

class CKorvDoc;
class SurveyWorker;
struct SurveyResult;

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName, kSize, kAttachments, kFormats, kParts, kStatus, kColumns };
  // The InputResult the last decode left an entry with (an int), if any.
  static constexpr int kResultRole = Qt::UserRole + 1;

  FileListModel(CKorvDoc& doc, QObject* parent);
  ~FileListModel() override;

  using QAbstractTableModel::index;
  QModelIndex index(int row) const { return index(row, kName); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Reorders the FileList itself (stable), so a decode takes the files in
  // the order shown.
  void sort(int column, Qt::SortOrder order) override;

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

  // The document is emptying its list / has appended (or is about to append) `path`.
  void AnnounceCleared();
  void AnnounceAppended(const std::string& path);
  // Brings the views up to date with whatever the document did to its list.
  void Sync();

  // What the file of `row` holds, once surveyed and still as it was on
  // disk; null while it is being read (it is then read next).
  const FileSurvey* SurveyOf(int row);
  // Reads again every listed file that changed since it was surveyed, or
  // every one when the decode settings that decide what it holds changed.
  void Recheck();
  // A decode or encode has the disk: the survey waits meanwhile.
  void PauseSurvey(bool paused);
  // Ends the survey for good (the window closes).
  void StopSurvey();
  // Listed files whose columns are not filled in yet.
  std::size_t Unsurveyed() const;

 Q_SIGNALS:
  // A batch of surveys has come in.
  void Surveyed();

 private:
  struct Entry {
    bool done = false;
    FileSurvey survey;
  };
  void Queue(const std::string& path);
  // Hands the worker the document's decode settings; true when they read
  // files differently from those it had.
  bool TakeOptions();
  void Receive(std::vector<SurveyResult> results);
  const Entry* EntryOf(int row) const;
  QString CellText(int row, int column) const;
  QString PartsText(const FileSurvey& survey) const;
  QString StatusText(int row) const;
  void GatherSets() const;

  CKorvDoc& doc_;
  int shown_ = 0;            // rows the views know of
  std::string shownInFull_;  // the path of the last rename
  std::unordered_map<std::string, Entry> entries_;
  // The surveys of the list last cleared: the document empties its list and
  // adds back what a decode left, which should not be read again.
  std::unordered_map<std::string, Entry> retired_;
  std::unique_ptr<SurveyWorker> worker_;
  uint64_t generation_ = 0;
  DecodeOptions surveyed_;  // the settings the worker was last given
  mutable bool setsDirty_ = true;
  // Each message/partial id or yEnc set over every listed file: the parts
  // found in any of them.
  mutable std::unordered_map<std::string, SurveyedSection> sets_;
};

}  // namespace korv
