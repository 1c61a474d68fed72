// SPDX-License-Identifier: MIT
#include "platform/priority.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

namespace korv {

namespace {

// Niceness added to the niceness the program started with, for each thread
// priority of the normal class. Negative steps need privileges; without them
// the kernel refuses and the program simply runs on at its own level.
int NiceStep(ThreadPriority p) {
  switch (p) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    case ThreadPriority::TimeCritical: return -20;
  }
  return 0;
}

int CurrentNice() {
  errno = 0;
  int n = getpriority(PRIO_PROCESS, 0);
  return errno == 0 ? n : 0;
}

}  // namespace

SystemPriority::SystemPriority() : baseNice_(CurrentNice()) {}

void SystemPriority::SetClass(PriorityClass c) {
  class_ = c;
  Apply();
}

void SystemPriority::SetThreadPriority(ThreadPriority p) {
  thread_ = p;
  Apply();
}

void SystemPriority::Apply() {
  // The idle class maps onto SCHED_IDLE, the normal class onto SCHED_OTHER
  // with a niceness relative to the one the user started us with (so that
  // "nice korv32" keeps its meaning). Refusals are ignored on purpose.
  sched_param sp{};
  int policy = sched_getscheduler(0);
  if (class_ == PriorityClass::Idle) {
    if (policy != SCHED_IDLE) (void)sched_setscheduler(0, SCHED_IDLE, &sp);
    return;
  }
  if (policy == SCHED_IDLE) (void)sched_setscheduler(0, SCHED_OTHER, &sp);
  int nice = baseNice_ + NiceStep(thread_);
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  if (nice != CurrentNice()) (void)setpriority(PRIO_PROCESS, 0, nice);
}

}  // namespace korv
