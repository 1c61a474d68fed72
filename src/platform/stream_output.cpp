// SPDX-License-Identifier: MIT
#include "platform/stream_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korv {

// Passes bytes to a descriptor through a fixed buffer whose tail stays behind until Finish. Write
// and Flush choose how much may leave, Send shortens line ends when asked and moves the rest to
// the front, and SendRaw makes the system calls. Positions count bytes as the caller gave them, so
// a dropped CR doesn't shift Length or Truncate.
StreamOutput::StreamOutput(int fd, bool lineFeeds)
    : fd_(fd), lineFeeds_(lineFeeds), buffer_(new char[kBuffer]) {}

bool StreamOutput::Write(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // A full buffer sends 65,472 bytes and keeps 64, which makes room for the copy below.
    if (pending_ == kBuffer && !Send(kBuffer - kHeldBack)) return false;
    const std::size_t k = std::min(n, kBuffer - pending_);
    std::memcpy(buffer_.get() + pending_, p, k);
    pending_ += k;
    p += k;
    n -= k;
  }
  return !Failed();
}

bool StreamOutput::Flush() {
  if (pending_ > kHeldBack) Send(pending_ - kHeldBack);
  return !Failed();
}

bool StreamOutput::Truncate(uint64_t length) {
  if (length >= Length()) return !Failed();
  if (length < sent_) {
    Fail(FileCause::BadSeek);
    return false;
  }
  // With 1,000 sent and 64 pending, a cut to 1,010 leaves 10 pending.
  pending_ = static_cast<std::size_t>(length - sent_);
  return !Failed();
}

bool StreamOutput::Finish() {
  Send(pending_);
  // No byte can follow this CR any more, so it goes out as an ordinary character.
  if (heldCr_ && !Failed()) {
    heldCr_ = false;
    SendRaw("\r", 1);
  }
  return !Failed();
}

bool StreamOutput::Discard() {
  pending_ = 0;
  return sent_ == 0;
}

// Sends the first `n` bytes buffered and keeps the rest.
bool StreamOutput::Send(std::size_t n) {
  if (n == 0) return !Failed();
  const char* p = buffer_.get();
  bool ok = !Failed();
  if (ok && !lineFeeds_) {
    ok = SendRaw(p, n);
  } else if (ok) {
    std::size_t from = 0;
    // The CR that ended the previous send is decided by the first byte of this one.
    if (heldCr_) {
      heldCr_ = false;
      if (p[0] != '\n') ok = SendRaw("\r", 1);
    }
    // For "a\r\nb", "a" goes out at the CR, `from` moves to the LF, and the last call sends "\nb".
    for (std::size_t i = 0; ok && i < n; ++i) {
      if (p[i] != '\r') continue;
      ok = SendRaw(p + from, i - from);
      from = i + 1;
      if (i + 1 == n) {
        heldCr_ = true;
      } else if (ok && p[i + 1] != '\n') {
        ok = SendRaw("\r", 1);
      }
    }
    if (ok) ok = SendRaw(p + from, n - from);
  }
  // Counted as the bytes written, before any line end was shortened.
  sent_ += n;
  std::memmove(buffer_.get(), buffer_.get() + n, pending_ - n);
  pending_ -= n;
  return ok;
}

bool StreamOutput::SendRaw(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // The first error number is kept; a write that takes nothing has none, so EIO stands in.
      if (error_ == 0) error_ = w < 0 ? errno : EIO;
      Fail(w < 0 ? CauseFromErrno(errno) : FileCause::Generic);
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace korv
