// SPDX-License-Identifier: MIT
#include "platform/stdout_close.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korv {

bool CloseStdout(std::string& error) {
  const bool pending = __fpending(stdout) != 0;
  const bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  const bool closeFailed = std::fclose(stdout) != 0;
  const int err = errno;
  if (!failedBefore && !(closeFailed && (pending || err != EBADF))) return true;
  // A write that failed earlier left its reason in errno long ago: only a
  // failing close still knows it.
  error = closeFailed && err != 0 ? std::strerror(err) : "";
  return false;
}

}  // namespace korv
