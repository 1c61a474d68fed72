// SPDX-License-Identifier: MIT
// The flags of one running operation. The operation owns them; the progress dialog's
// buttons set them while messages are pumped, and the loops read them. An operation
// whose work runs on a thread of its own reads them there while the user-interface
// thread sets them, so they are atomic.
#pragma once

#include <atomic>

namespace korv {

struct RunState {
  std::atomic<bool> skipRequested{false};   // leave the current input file
  std::atomic<bool> abortRequested{false};  // end the whole operation
  std::atomic<bool> finished{false};  // the operation has ended; the dialog waits to be closed

  RunState() = default;
  RunState(const RunState& other) { *this = other; }
  RunState& operator=(const RunState& other) {
    skipRequested = other.skipRequested.load();
    abortRequested = other.abortRequested.load();
    finished = other.finished.load();
    return *this;
  }

  void RequestSkip() { skipRequested = true; }
  void RequestAbort() {
    skipRequested = true;
    abortRequested = true;
  }
};

}  // namespace korv
