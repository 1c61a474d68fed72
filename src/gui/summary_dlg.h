// SPDX-License-Identifier: MIT
// CSummaryDlg, "Decode Summary": what a run over several inputs came to, one
// window at the end instead of one per input. Each group (written, inputs
// without attachments, skipped, incomplete, kept as .partial, failed) lists
// its files; "Open &Folder" opens the folder the outputs went to.
#pragma once

#include <QDialog>

#include "app/run_summary.h"

class QTreeWidget;

namespace korv {

class UiSeam;

class CSummaryDlg : public QDialog {
  Q_OBJECT

 public:
  CSummaryDlg(QWidget* parent, UiSeam& seam, RunSummary summary);

  void OpenFolder();

 private:
  UiSeam& seam_;
  RunSummary summary_;
  QTreeWidget* tree_;
};

}  // namespace korv
