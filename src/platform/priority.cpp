#include "platform/priority.h"

#include <sched.h>
#include <sys/resource.h>

namespace korv {

namespace {
// Niceness for each thread priority inside the normal class.
int NiceFor(ThreadPriority p) {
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
}  // namespace

void SystemPriority::SetClass(PriorityClass c) {
  class_ = c;
  Apply();
}

void SystemPriority::SetThreadPriority(ThreadPriority p) {
  thread_ = p;
  Apply();
}

void SystemPriority::Apply() {
  // The kernel refuses raising priority to unprivileged users: go on silently.
  sched_param sp {};
  if (class_ == PriorityClass::Idle) {
    (void)sched_setscheduler(0, SCHED_IDLE, &sp);
  } else {
    (void)sched_setscheduler(0, SCHED_OTHER, &sp);
    (void)setpriority(PRIO_PROCESS, 0, NiceFor(thread_));
  }
}

}  // namespace korv
