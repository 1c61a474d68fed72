// SPDX-License-Identifier: MIT
// Preloaded into the built korv32 (LD_PRELOAD) to make reads of its inputs
// behave as a network or FUSE file system may: each read or pread of a file
// whose path holds $SHIM_PATH gives at most $SHIM_LONGEST bytes (default
// 100), every other call first fails with EINTR when $SHIM_EINTR is set, and
// a read at or past byte $SHIM_EIO_AT fails with EIO.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadFn = ssize_t (*)(int, void*, size_t);

bool Watched(int fd) {
  const char* want = getenv("SHIM_PATH");
  if (!want || !*want) return false;
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return strstr(target, want) != nullptr;
}

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* v = getenv(name);
  return v && *v ? strtoul(v, nullptr, 10) : fallback;
}

// Whether this call is to fail with EINTR (every other watched call).
bool Interrupt() {
  static int calls = 0;
  return getenv("SHIM_EINTR") && (++calls % 2) == 1;
}

// The count to ask the real call for, or -1 with errno set.
ssize_t Shortened(off_t at, size_t n) {
  if (Interrupt()) {
    errno = EINTR;
    return -1;
  }
  const unsigned long eioAt = EnvNumber("SHIM_EIO_AT", ULONG_MAX);
  if (static_cast<unsigned long>(at) >= eioAt) {
    errno = EIO;
    return -1;
  }
  size_t longest = EnvNumber("SHIM_LONGEST", 100);
  if (eioAt != ULONG_MAX && eioAt - static_cast<unsigned long>(at) < longest)
    longest = eioAt - static_cast<unsigned long>(at);
  return static_cast<ssize_t>(n < longest ? n : longest);
}

ssize_t ShortPread(PreadFn real, int fd, void* buf, size_t n, off_t at) {
  if (n == 0 || !Watched(fd)) return real(fd, buf, n, at);
  const ssize_t k = Shortened(at, n);
  return k < 0 ? k : real(fd, buf, static_cast<size_t>(k), at);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t at) {
  static const auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread"));
  return ShortPread(real, fd, buf, n, at);
}

extern "C" ssize_t pread64(int fd, void* buf, size_t n, off_t at) {
  static const auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
  return ShortPread(real, fd, buf, n, at);
}

extern "C" ssize_t read(int fd, void* buf, size_t n) {
  static const auto real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  if (n == 0 || !Watched(fd)) return real(fd, buf, n);
  const ssize_t k = Shortened(lseek(fd, 0, SEEK_CUR), n);
  return k < 0 ? k : real(fd, buf, static_cast<size_t>(k));
}
