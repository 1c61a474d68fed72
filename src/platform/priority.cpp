// SPDX-License-Identifier: MIT
#include "platform/priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace korv {

namespace {

// Niceness added to the niceness the program started with, for each thread
// priority of the normal class. Negative steps need privileges; without them
// the kernel refuses and the thread simply runs on at its own level.
int NiceStep(ThreadPriority p) {
  switch (p) {
    case ThreadPriority::Idle:
      return 19;
    case ThreadPriority::Lowest:
      return 10;
    case ThreadPriority::BelowNormal:
      return 5;
    case ThreadPriority::Normal:
      return 0;
    case ThreadPriority::AboveNormal:
      return -5;
    case ThreadPriority::Highest:
      return -10;
    case ThreadPriority::TimeCritical:
      return -20;
  }
  return 0;
}

// On Linux niceness and scheduling policy belong to each thread; these act on
// the calling one.
int CurrentNice() {
  errno = 0;
  int n = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? n : 0;
}

bool SetPolicy(int policy) {
  sched_param sp{};
  return sched_setscheduler(0, policy, &sp) == 0;
}

// Whether a thread of ours may leave SCHED_IDLE once in it: tried on a thread
// made for the question, which ends with its answer.
bool ReturnFromIdleAllowed() {
  bool allowed = false;
  std::thread probe([&allowed] { allowed = SetPolicy(SCHED_IDLE) && SetPolicy(SCHED_OTHER); });
  probe.join();
  return allowed;
}

}  // namespace

SystemPriority::SystemPriority() : baseNice_(CurrentNice()) {}

void SystemPriority::SetClass(PriorityClass c) {
  const bool idleNow = sched_getscheduler(0) == SCHED_IDLE;
  if (c == PriorityClass::Idle) {
    // A thread that couldn't come back would keep the window and every later
    // operation at idle until the program ends: rather not go there at all.
    if (!idleNow && ReturnFromIdleAllowed()) (void)SetPolicy(SCHED_IDLE);
  } else if (idleNow) {
    (void)SetPolicy(SCHED_OTHER);
  }
  class_ = sched_getscheduler(0) == SCHED_IDLE ? PriorityClass::Idle : PriorityClass::Normal;
}

void SystemPriority::SetThreadPriority(ThreadPriority p) {
  // The idle level is the idle policy, taken only by an operation's own
  // thread, which ends with the operation. Refusals are ignored on purpose.
  if (p == ThreadPriority::Idle) {
    if (sched_getscheduler(0) != SCHED_IDLE) (void)SetPolicy(SCHED_IDLE);
    return;
  }
  int nice = baseNice_ + NiceStep(p);
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  if (nice != CurrentNice()) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

}  // namespace korv
