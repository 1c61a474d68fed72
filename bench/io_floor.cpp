// SPDX-License-Identifier: MIT
// The I/O floor of a decoder: reads a file with 1 MiB reads and writes a given
// number of bytes with 1 MiB writes, spread over the reads as a streaming
// decoder spreads them. No decoding at all.
//
//   korv_io_floor INPUT OUTPUT BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::size_t kBuffer = 1 << 20;

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korv_io_floor INPUT OUTPUT BYTES\n");
    return 2;
  }
  int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) {
    std::perror("open");
    return 1;
  }
  const uint64_t total = std::strtoull(argv[3], nullptr, 10);
  const off_t inSize = ::lseek(in, 0, SEEK_END);
  ::lseek(in, 0, SEEK_SET);
  auto buf = std::make_unique<char[]>(kBuffer);
  uint64_t read = 0, written = 0;
  for (;;) {
    ssize_t r = ::read(in, buf.get(), kBuffer);
    if (r < 0) {
      std::perror("read");
      return 1;
    }
    if (r == 0) break;
    read += static_cast<uint64_t>(r);
    // Written so far in proportion to what was read.
    uint64_t due = inSize > 0 ? total * read / static_cast<uint64_t>(inSize) : total;
    if (due > total) due = total;
    while (written < due) {
      std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(due - written, kBuffer));
      if (!WriteAll(out, buf.get(), n)) {
        std::perror("write");
        return 1;
      }
      written += n;
    }
  }
  return ::close(out) == 0 ? 0 : 1;
}
