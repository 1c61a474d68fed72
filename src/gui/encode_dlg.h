// SPDX-License-Identifier: MIT
// CEncodeDlg: the encode progress dialog. Runs one EncodeOperation once shown.
#pragma once

#include "encode/encode_options.h"
#include "gui/progress_dialog.h"

namespace korv {

class Clipboard;
class Random;

class CEncodeDlg : public ProgressDialog {
  Q_OBJECT

 public:
  CEncodeDlg(QWidget* parent, UiSeam& seam, const EncodeOptions& options, Clipboard* clipboard,
             Random& random);

 protected:
  bool RunOperation() override;

 private:
  EncodeOptions options_;
  Clipboard* clipboard_;
  Random& random_;
};

}  // namespace korv
