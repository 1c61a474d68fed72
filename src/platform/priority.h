// SPDX-License-Identifier: MIT
// Process class and thread priority, behind an interface so that tests can
// observe the calls. The system implementation maps them onto niceness and
// scheduling policies and goes on silently where the kernel refuses.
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
  virtual PriorityClass GetClass() = 0;
  virtual void SetClass(PriorityClass c) = 0;
  virtual void SetThreadPriority(ThreadPriority p) = 0;
};

// The real one: niceness and SCHED_IDLE.
class SystemPriority : public PriorityControl {
 public:
  SystemPriority();
  PriorityClass GetClass() override { return class_; }
  void SetClass(PriorityClass c) override;
  void SetThreadPriority(ThreadPriority p) override;

 private:
  PriorityClass class_ = PriorityClass::Normal;
  ThreadPriority thread_ = ThreadPriority::Normal;
  int baseNice_ = 0;  // the niceness at start, which Normal returns to
  void Apply();
};

}  // namespace korv
