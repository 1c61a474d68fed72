// SPDX-License-Identifier: MIT
#include "platform/clock.h"

namespace korv {

// Breaks the result of the virtual Seconds() into local calendar fields, so overriding Seconds()
// moves Now() too.
LocalTime Clock::Now() const {
  std::time_t t = Seconds();
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace korv
