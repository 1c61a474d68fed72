// SPDX-License-Identifier: MIT
// CLineSelectDlg, "Select a line to begin decoding...": pages through the
// input 50 lines at a time so that the user can pick the first data line, the
// format and the output name. Wraps LineSelectModel.
#pragma once

#include <QDialog>

#include "decode/line_select.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;

namespace korv {

class UiSeam;

class CLineSelectDlg : public QDialog, public LineSelectPrompter {
  Q_OBJECT

 public:
  CLineSelectDlg(QWidget* parent, UiSeam& seam);

  bool Run(LineSelectModel& model) override;

 protected:
  void reject() override;  // "&Cancel" and Escape

 private:
  void FillPage();
  void ShowLineNumber();
  void AcceptPressed(bool continueAll);

  UiSeam& seam_;
  LineSelectModel* model_ = nullptr;
  QListWidget* list_;
  QButtonGroup* formats_;
  QLineEdit* name_;
  QLabel* lineNumber_;
};

}  // namespace korv
