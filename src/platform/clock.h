// SPDX-License-Identifier: MIT
// Local time, behind an interface so that boundaries can be pinned in tests.
#pragma once

#include <ctime>
#include <string>

namespace korv {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const;
  virtual std::time_t Seconds() const { return std::time(nullptr); }
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime t) : t_(t) {}
  LocalTime Now() const override { return t_; }
  LocalTime t_;
};

}  // namespace korv
