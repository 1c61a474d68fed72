// SPDX-License-Identifier: MIT
// CDirPickerDlg, "Select a Directory...": a drop-down list of the mounted file
// systems and a lazily filled tree of the folders of one of them. A folder's
// subfolders are listed when it is first opened; until then a placeholder
// child (empty text) gives it an expand button.
#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "gui/pump_throttle.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace korv {

class UiSeam;

class CDirPickerDlg : public QDialog {
  Q_OBJECT

 public:
  // The roots of the mounted file systems, each ending with "/".
  using RootLister = std::function<std::vector<std::string>()>;
  static std::vector<std::string> MountedRoots();

  CDirPickerDlg(QWidget* parent, UiSeam& seam, RootLister roots = &CDirPickerDlg::MountedRoots);

  // The start path before showing; the picked directory (ending with "/") after OK.
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }

  // The full path of a tree item, ending with "/".
  std::string BuildItemPath(const QTreeWidgetItem* item) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open();
  void OpenAlongPath();
  void ResetToDriveRoot();
  void ListSubfolders(QTreeWidgetItem* item, const std::string& directory);
  QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& name);
  // The root of `path`'s file system in the drive list; empty when none holds it.
  std::string RootOf(const std::string& path) const;
  void SelectDriveEntry(const std::string& root);
  void DriveChosen(int index);
  void ItemExpanded(QTreeWidgetItem* item);
  void SelectionChanged();
  // Takes a path typed or pasted into the path line: an existing folder is
  // opened in the tree. False (the user told) when there is no such folder.
  bool TakeTypedPath();
  void OkPressed();

  UiSeam& seam_;
  RootLister rootLister_;
  std::vector<std::string> roots_;
  std::string path_;
  QComboBox* drives_;
  QLineEdit* typed_;
  QTreeWidget* tree_;
  QIcon closed_;
  QIcon open_;
  PumpThrottle throttle_;
  int generation_ = 0;  // counts tree rebuilds, so a listing stops when its tree is gone
  bool opened_ = false;
  int driveIndex_ = -1;
};

}  // namespace korv
