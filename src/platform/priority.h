// SPDX-License-Identifier: MIT
// Process class and thread priority, behind an interface so that tests can
// observe the calls. The system implementation maps them onto niceness and
// scheduling policies of single threads and goes on silently where the
// kernel refuses.
#pragma once

namespace korv {

enum class PriorityClass { Normal = 0x20, Idle = 0x40 };

// Thread priorities with their conventional values.
enum class ThreadPriority : int {
  Idle = -15,
  Lowest = -2,
  BelowNormal = -1,
  Normal = 0,
  AboveNormal = 1,
  Highest = 2,
  TimeCritical = 15,
};

class PriorityControl {
 public:
  virtual ~PriorityControl() = default;
  // The class of the user-interface thread, idle while it waits for the user.
  virtual PriorityClass GetClass() = 0;
  virtual void SetClass(PriorityClass c) = 0;
  // The priority of the calling thread; safe to call from any thread.
  virtual void SetThreadPriority(ThreadPriority p) = 0;
};

// The priority an operation's work runs at. With a control and a level other
// than normal the work runs on a thread of its own that takes the level, so
// that the level ends with the work; otherwise on the calling thread as it is.
struct WorkPriority {
  PriorityControl* control = nullptr;
  ThreadPriority level = ThreadPriority::Normal;

  bool OwnThread() const { return control != nullptr && level != ThreadPriority::Normal; }
};

// The real one. The idle class is SCHED_IDLE on the calling thread, entered
// only where the kernel lets the thread leave it again (an unprivileged user
// can't return from SCHED_IDLE); otherwise the thread stays as it is. The
// idle thread priority is SCHED_IDLE too, the others a niceness relative to
// the one at start.
class SystemPriority : public PriorityControl {
 public:
  SystemPriority();
  PriorityClass GetClass() override { return class_; }
  void SetClass(PriorityClass c) override;
  void SetThreadPriority(ThreadPriority p) override;

 private:
  PriorityClass class_ = PriorityClass::Normal;
  const int baseNice_;  // the niceness at start, which Normal returns to
};

}  // namespace korv
