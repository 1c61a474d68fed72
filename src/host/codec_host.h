// SPDX-License-Identifier: MIT
// The progress and stop interface every codec talks to: a 35-step bar, the
// message pump, the skip flag, a repaint and message boxes.
#pragma once

#include <string_view>

#include "host/allocator.h"
#include "host/message.h"
#include "host/operation_ui.h"
#include "host/run_state.h"

namespace korv {

class CodecHost {
 public:
  static constexpr int kRange = 35;

  CodecHost(OperationUi& ui, RunState& state, Allocator& alloc = DefaultAllocator())
      : ui_(ui), state_(state), alloc_(alloc) {}

  // Bar range 0..35, position 0, no steps taken.
  void ResetProgress() {
    steps_ = 0;
    ui_.SetProgress(0, kRange);
  }
  // One step while fewer than 35 were taken; pins the bar at 35 on the 35th.
  void StepProgress() {
    if (steps_ < kRange) {
      ++steps_;
      ui_.SetProgress(steps_, kRange);
    } else if (steps_ == kRange) {
      ui_.SetProgress(kRange, kRange);
    }
  }
  void FillProgress() { ui_.SetProgress(kRange, kRange); }
  // Steps taken since the last ResetProgress (at most 35).
  int StepsTaken() const { return steps_; }
  void SetBar(int position) { ui_.SetProgress(position, kRange); }
  void PumpMessages() { ui_.PumpMessages(); }
  void Repaint() { ui_.Repaint(); }
  void SetStatus(std::string_view text) { ui_.SetStatus(text); }
  bool SkipRequested() const { return state_.skipRequested; }
  // A codec speaks only when its data is wrong (a check that does not match,
  // a damaged header) or it has no memory to work with: what it wrote is
  // then no whole file, which Faulted() tells until ClearFault().
  Answer ShowMessage(const Message& m) {
    faulted_ = true;
    return ui_.ShowMessage(m);
  }
  // The standard "Unable to allocate enough memory!" box (caption "Error:", error icon).
  void ShowNoMemory() { ShowMessage({kNoMemory, kCaptionError, Buttons::Ok, Icon::Error}); }
  bool Faulted() const { return faulted_; }
  void ClearFault() { faulted_ = false; }
  // A host a codec handed its work to found a fault.
  void NoteFault() { faulted_ = true; }

  Buffer Allocate(std::size_t size) noexcept { return alloc_.Allocate(size); }
  // Tries `size`, then `size - shrink` and so on while at least `minimum`;
  // sets `got` to the size obtained. Null when no size could be had.
  Buffer AllocateShrinking(std::size_t size, std::size_t shrink, std::size_t minimum,
                           std::size_t& got) noexcept;

  RunState& State() { return state_; }
  OperationUi& Ui() { return ui_; }
  Allocator& Alloc() { return alloc_; }

 private:
  OperationUi& ui_;
  RunState& state_;
  Allocator& alloc_;
  int steps_ = 0;
  bool faulted_ = false;
};

// Progress accounting shared by the codecs: counts work and steps the bar each
// time the count reaches the step size.
class StepCounter {
 public:
  explicit StepCounter(uint32_t stepSize) : step_(stepSize) {}
  void Add(CodecHost& host, uint64_t amount) {
    count_ += amount;
    if (count_ >= step_) {
      host.StepProgress();
      count_ = 0;
    }
  }
  // How much can be added before the next step is due: adding less than
  // this in one go steps exactly as adding it bit by bit would.
  uint64_t Room() const { return count_ < step_ ? step_ - count_ : 0; }

 private:
  uint64_t step_;
  uint64_t count_ = 0;
};

// (L - 200 - (L - 200) / perLine) / 35 in unsigned 32-bit arithmetic: an input
// under 200 bytes wraps around and gives a step that is never reached.
inline uint32_t DecodeStepSize(uint64_t inputLength, uint32_t perLine) {
  uint32_t l = static_cast<uint32_t>(inputLength) - 200u;
  return (l - l / perLine) / 35u;
}

}  // namespace korv
