// SPDX-License-Identifier: MIT
// What a running decode or encode operation needs of its progress dialog.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/message.h"
#include "host/run_state.h"

namespace korv {

class OperationUi : public MessageHost {
 public:
  // The operation's flags; the dialog's buttons set them from inside PumpMessages.
  virtual void Attach(RunState* state) = 0;
  virtual void SetStatus(std::string_view text) = 0;
  // Bar position 0..range (the range is always 35).
  virtual void SetProgress(int position, int range) = 0;
  // The run has come to listed input `index` (from 0) of `count`; a run over
  // the clipboard names none. The bar above then tells of that input.
  virtual void SetInput(std::size_t /*index*/, std::size_t /*count*/) {}
  // Handle pending user-interface events; cheap enough to call once per line.
  virtual void PumpMessages() = 0;
  // Handle every pending event now, unthrottled: the loop of a thread that
  // waits for an operation's work thread calls it every few milliseconds.
  virtual void PumpAllMessages() { PumpMessages(); }
  // Redraw the dialog now (called once a codec has reset its bar).
  virtual void Repaint() = 0;
  // The operation has ended: disable "skip", show "Done!" on the second button.
  virtual void OperationFinished(std::string_view finalStatus) = 0;
  // A remark on the run that asks nothing (an output name made up for a
  // section that had none). The terminal prints it; a dialog may pass it by,
  // since the list of written files shows the name anyway.
  virtual void Notice(std::string_view /*text*/) {}
};

}  // namespace korv
