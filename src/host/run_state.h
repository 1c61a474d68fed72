// SPDX-License-Identifier: MIT
// The flags of one running operation. The operation owns them; the progress dialog's
// buttons set them while messages are pumped, and the loops read them.
#pragma once

namespace korv {

struct RunState {
  bool skipRequested = false;  // leave the current input file
  bool abortRequested = false; // end the whole operation
  bool finished = false;       // the operation has ended; the dialog waits to be closed

  void RequestSkip() { skipRequested = true; }
  void RequestAbort() {
    skipRequested = true;
    abortRequested = true;
  }
};

}  // namespace korv
