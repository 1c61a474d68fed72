// SPDX-License-Identifier: MIT
// COutputListDlg: the files the last operation wrote. Double-clicking an entry
// (or Enter on it) opens it with the user's associated application; "Open
// Containing Folder" opens the folder that holds it.
#pragma once

#include <QDialog>

#include "decode/decode_options.h"

class QListWidget;
class QListWidgetItem;

namespace korv {

class UiSeam;

class COutputListDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDecoded = 1;
  static constexpr int kEncoded = 2;

  COutputListDlg(QWidget* parent, UiSeam& seam, const OutputList& outputs, int mode);

  // Opens entry `index`; shows why when that fails.
  void OpenEntry(int index);
  // Opens the folder that holds entry `index`.
  void OpenFolder(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiSeam& seam_;
  const OutputList& outputs_;
  QListWidget* list_;
};

// The text for a file the desktop could not open, or null when the open may go ahead.
const char* OpenFailureText(const std::string& path);

}  // namespace korv
