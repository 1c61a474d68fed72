// SPDX-License-Identifier: MIT
// CDecodeDlg: the decode progress dialog. Runs one DecodeOperation once shown.
#pragma once

#include "decode/decode_options.h"
#include "gui/progress_dialog.h"

namespace korv {

class Clipboard;
class Random;

class CDecodeDlg : public ProgressDialog {
  Q_OBJECT

 public:
  CDecodeDlg(QWidget* parent, UiSeam& seam, const DecodeOptions& options, Clipboard* clipboard,
             Random& random);

 protected:
  bool RunOperation() override;

 private:
  DecodeOptions options_;
  Clipboard* clipboard_;
  Random& random_;
};

}  // namespace korv
