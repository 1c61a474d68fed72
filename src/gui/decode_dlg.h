// SPDX-License-Identifier: MIT
// CDecodeDlg: the decode progress dialog. Runs one DecodeOperation once shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "decode/decode_options.h"
#include "gui/progress_dialog.h"
#include "platform/byte_source.h"
#include "platform/file_error.h"

namespace korv {

class Clipboard;
class Random;

class CDecodeDlg : public ProgressDialog {
  Q_OBJECT

 public:
  CDecodeDlg(QWidget* parent, UiSeam& seam, const DecodeOptions& options, Clipboard* clipboard,
             Random& random);
  // The inputs are opened through `open` (the messages of a mailbox).
  void ReadInputsThrough(
      std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> open) {
    open_ = std::move(open);
  }

 protected:
  bool RunOperation() override;

 private:
  DecodeOptions options_;
  Clipboard* clipboard_;
  Random& random_;
  std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> open_;
};

}  // namespace korv
