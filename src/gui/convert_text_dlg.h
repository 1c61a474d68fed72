// SPDX-License-Identifier: MIT
// CConvertTextDlg, "Convert Text Format (Unix/Mac -->> PC)": offers one file
// for conversion to CR LF line ends. Wraps ConvertTextModel.
#pragma once

#include <QDialog>

#include "util/line_ends.h"

class QLineEdit;
class QProgressBar;

namespace korv {

class UiSeam;

class CConvertTextDlg : public QDialog, public ConvertProgress {
  Q_OBJECT

 public:
  CConvertTextDlg(QWidget* parent, UiSeam& seam, ConvertTextModel& model);

  void SetProgress(int position, int range) override;

 private:
  void ConvertPressed();

  UiSeam& seam_;
  ConvertTextModel& model_;
  QLineEdit* from_;
  QLineEdit* to_;
  QProgressBar* bar_;
  bool waiting_ = false;
};

}  // namespace korv
