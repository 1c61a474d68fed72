// SPDX-License-Identifier: MIT
// Waiting on a network socket with a time limit, and ending its use from
// another thread.
#pragma once

namespace korv {

// Waits until `fd` can be read (`forWrite`: written) or `timeoutMs` passed:
// 1 ready, 0 timed out, -1 failed.
int WaitForSocket(int fd, bool forWrite, int timeoutMs);

// Shuts the socket down both ways: a thread waiting on it wakes and its
// reads end. The descriptor stays its owner's to close.
void ShutDownSocket(int fd);

}  // namespace korv
