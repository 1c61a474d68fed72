// SPDX-License-Identifier: MIT
// Passes everything through to the progress dialog and notes whether any
// error or warning was shown, whoever showed it (the codecs report their
// own memory shortage).
#pragma once

#include "host/operation_ui.h"

namespace korv {

class WatchedUi : public OperationUi {
 public:
  explicit WatchedUi(OperationUi& inner) : inner_(inner) {}
  void Attach(RunState* state) override { inner_.Attach(state); }
  void SetStatus(std::string_view text) override { inner_.SetStatus(text); }
  void SetProgress(int position, int range) override { inner_.SetProgress(position, range); }
  void SetInput(std::size_t index, std::size_t count) override { inner_.SetInput(index, count); }
  void PumpMessages() override { inner_.PumpMessages(); }
  void PumpAllMessages() override { inner_.PumpAllMessages(); }
  void Repaint() override { inner_.Repaint(); }
  void OperationFinished(std::string_view status) override { inner_.OperationFinished(status); }
  void Notice(std::string_view text) override { inner_.Notice(text); }
  Answer ShowMessage(const Message& m) override {
    if (m.icon == Icon::Error || m.icon == Icon::Warning) failureShown = true;
    return inner_.ShowMessage(m);
  }
  bool failureShown = false;

 private:
  OperationUi& inner_;
};

}  // namespace korv
