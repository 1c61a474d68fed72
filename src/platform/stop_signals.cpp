// SPDX-License-Identifier: MIT
#include "platform/stop_signals.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace korv {

namespace {

// A signal handler can reach nothing but statics. Two buffers, so that a new
// path is written where the handler is not looking before it is switched to.
char gStaged[2][PATH_MAX];
std::atomic<int> gStagedSlot{-1};
volatile std::sig_atomic_t* gFlag = nullptr;

void OnStop(int sig) {
  if (gFlag && !*gFlag) {
    *gFlag = 1;
    return;
  }
  const int slot = gStagedSlot.load();
  if (slot >= 0) ::unlink(gStaged[slot]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void CatchStopSignals(volatile std::sig_atomic_t* flag) {
  gFlag = flag;
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  IgnoreFileSizeSignal();
  IgnoreBrokenPipeSignal();
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

void NoteStagedOutput(const char* path) {
  if (!path || std::strlen(path) >= PATH_MAX) {
    gStagedSlot.store(-1);
    return;
  }
  const int next = gStagedSlot.load() == 0 ? 1 : 0;
  std::memcpy(gStaged[next], path, std::strlen(path) + 1);
  gStagedSlot.store(next);
}

}  // namespace korv
