// SPDX-License-Identifier: MIT
#include "platform/socket_wait.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace korv {

// Waits on one descriptor with poll, and shuts sockets down so that such a wait returns.
int WaitForSocket(int fd, bool forWrite, int timeoutMs) {
  pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
  for (;;) {
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // An error or hang-up counts as ready too; the next read or write reports it.
    return r == 0 ? 0 : 1;
  }
}

void ShutDownSocket(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace korv
