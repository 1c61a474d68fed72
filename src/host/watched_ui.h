// SPDX-License-Identifier: MIT
// Passes everything through to the progress dialog and notes whether any
// error or warning was shown, whoever showed it (the codecs report their own
// memory shortage), so an operation can tell its caller that it failed.
#pragma once

#include "host/operation_ui.h"

namespace korv {

class WatchedUi : public OperationUi {
 public:
  explicit WatchedUi(OperationUi& inner) : inner_(inner) {}
  void Attach(RunState* state) override { inner_.Attach(state); }
  void SetStatus(std::string_view text) override { inner_.SetStatus(text); }
  void SetProgress(int position, int range) override { inner_.SetProgress(position, range); }
  void PumpMessages() override { inner_.PumpMessages(); }
  void PumpAllMessages() override { inner_.PumpAllMessages(); }
  void Repaint() override { inner_.Repaint(); }
  void OperationFinished(std::string_view status) override { inner_.OperationFinished(status); }
  void Notice(std::string_view text) override { inner_.Notice(text); }
  Answer ShowMessage(const Message& m) override {
    if (m.icon == Icon::Error || m.icon == Icon::Warning) failureShown = true;
    // A damaged header stays a failure when the user chooses to go on.
    if (m.caption == "Header Error:") failureShown = true;
    return inner_.ShowMessage(m);
  }
  bool failureShown = false;

 private:
  OperationUi& inner_;
};

}  // namespace korv
