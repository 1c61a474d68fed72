// SPDX-License-Identifier: MIT
// The prompts an operation may need, made on first use: most operations never
// ask, and building a dialog (its fonts, its layout) takes time at the start.
#pragma once

#include <memory>

#include "decode/line_select.h"
#include "gui/filename_dlg.h"
#include "gui/line_select_dlg.h"
#include "host/filename_prompt.h"

namespace korv {

class UiSeam;

class LazyFilenamePrompter : public FilenamePrompter {
 public:
  LazyFilenamePrompter(QWidget* parent, UiSeam& seam) : parent_(parent), seam_(seam) {}
  FilenameAnswer AskFilename(const FilenameRequest& request) override {
    if (!dialog_) dialog_ = std::make_unique<CFilenameDlg>(parent_, seam_);
    return dialog_->AskFilename(request);
  }

 private:
  QWidget* parent_;
  UiSeam& seam_;
  std::unique_ptr<CFilenameDlg> dialog_;
};

class LazyLineSelectPrompter : public LineSelectPrompter {
 public:
  LazyLineSelectPrompter(QWidget* parent, UiSeam& seam) : parent_(parent), seam_(seam) {}
  bool Run(LineSelectModel& model) override {
    if (!dialog_) dialog_ = std::make_unique<CLineSelectDlg>(parent_, seam_);
    return dialog_->Run(model);
  }

 private:
  QWidget* parent_;
  UiSeam& seam_;
  std::unique_ptr<CLineSelectDlg> dialog_;
};

}  // namespace korv
