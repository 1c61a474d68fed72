// SPDX-License-Identifier: MIT
// Stop signals and the file size signal. A run stopped by SIGINT, SIGTERM or
// SIGHUP ends its current section cleanly; nothing half-written is left under
// a final name.
#pragma once

#include <csignal>

namespace korv {

// The first SIGINT, SIGTERM or SIGHUP raises `*flag` (the terminal reads it on
// every pump and aborts the operation); a second one ends the process at once,
// after removing the staged output being written.
void CatchStopSignals(volatile std::sig_atomic_t* flag);

// A write past `ulimit -f` fails with EFBIG ("File too large") instead of
// killing the process. Called before the first output is opened.
void IgnoreFileSizeSignal();

// A write to a pipe whose reader has gone fails with EPIPE instead of
// killing the process, so that the run ends as it would on any failed write:
// its temporary copies removed, its exit status 1.
void IgnoreBrokenPipeSignal();

// The staged (temporary) output being written now, removed by a hard stop;
// null when there is none.
void NoteStagedOutput(const char* path);

}  // namespace korv
