// SPDX-License-Identifier: MIT
// Decides when a long operation's per-line PumpMessages call really handles
// events: the clock is read only every kCheckEvery calls and events are handled
// at most every kInterval, so pumping once per line costs next to nothing.
#pragma once

#include <chrono>

namespace korv {

class PumpThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using NowFn = TimePoint (*)();
  static constexpr int kCheckEvery = 256;
  static constexpr std::chrono::milliseconds kInterval{15};

  explicit PumpThrottle(NowFn now = &std::chrono::steady_clock::now) : now_(now) {}

  // True when this call should handle pending events.
  bool Due() {
    if (++calls_ < kCheckEvery) return false;
    calls_ = 0;
    const TimePoint t = now_();
    if (t - last_ < kInterval) return false;
    last_ = t;
    return true;
  }
  // Makes the next check handle events (after a modal prompt, for example).
  void Reset() {
    calls_ = kCheckEvery - 1;
    last_ = TimePoint{};
  }

 private:
  NowFn now_;
  int calls_ = 0;
  TimePoint last_{};
};

}  // namespace korv
