// SPDX-License-Identifier: MIT
// CFilenameDlg, "Filename Modification...": asks for an output directory and,
// in file-name mode, a file name. Wraps FilenameDialogModel; "&Path" opens the
// directory picker.
#pragma once

#include <QDialog>
#include <memory>

#include "decode/filename_dialog.h"
#include "host/filename_prompt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korv {

class ElidedLabel;
class UiSeam;

class CFilenameDlg : public QDialog, public FilenamePrompter {
  Q_OBJECT

 public:
  CFilenameDlg(QWidget* parent, UiSeam& seam);
  ~CFilenameDlg() override;

  // Shows the dialog modally for one request (each showing starts afresh).
  FilenameAnswer AskFilename(const FilenameRequest& request) override;

 protected:
  void reject() override;  // Escape: "&Cancel"

 private:
  void Fill(const FilenameRequest& request);
  void OkPressed(bool overwrite);
  void PathPressed();
  void ClearPathPressed();
  void AbortPressed();
  void KeepBothPressed();

  UiSeam& seam_;
  std::unique_ptr<FilenameDialogModel> model_;
  QLabel* prompt_;
  ElidedLabel* input_;
  QPlainTextEdit* directory_;
  QPushButton* path_;
  QPushButton* clearPath_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QPushButton* abort_;
  QPushButton* cancel_;
  QPushButton* ok_;
  QPushButton* overwrite_;
  QPushButton* keepBoth_;
  QCheckBox* applyToAll_;
};

}  // namespace korv
