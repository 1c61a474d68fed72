// SPDX-License-Identifier: MIT
// An output that goes to a descriptor as it is made (standard output): a
// pipe's reader gets the first bytes at once, and nothing is staged on disk.
// What a pipe has taken can't be taken back, so the last few bytes are held
// until Finish(): a decoder that cuts its padding (Truncate) reaches only
// those. A failed write (EPIPE, a full disk) makes it sticky-failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/output.h"

namespace korv {

class StreamOutput : public Output {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;
  static constexpr std::size_t kHeldBack = 64;

  // Writes to `fd`, which stays open and the caller's. With `lineFeeds`
  // every CR LF goes out as a LF alone, the line end of a pipe into a mail
  // program.
  StreamOutput(int fd, bool lineFeeds);
  bool Write(const void* data, std::size_t n) override;
  using Output::Write;
  // Sends what is buffered, all but the bytes held back.
  bool Flush() override;
  uint64_t Length() const override { return sent_ + pending_; }
  // Only within the bytes not sent yet; false (and failed) otherwise.
  bool Truncate(uint64_t length) override;
  // Sends everything; false when any write failed.
  bool Finish();
  // Drops what was not sent yet (an encode that wrote nothing but its
  // envelope); true when nothing had gone out.
  bool Discard();
  // The count of bytes that went out.
  uint64_t Sent() const { return sent_; }
  // The system's error number of the write that failed; 0 when none did.
  int Error() const { return error_; }

 private:
  bool Send(std::size_t n);
  bool SendRaw(const char* p, std::size_t n);

  int fd_;
  bool lineFeeds_;
  bool heldCr_ = false;  // a CR that ended what was sent; its LF may follow
  std::unique_ptr<char[]> buffer_;
  std::size_t pending_ = 0;
  uint64_t sent_ = 0;
  int error_ = 0;
};

}  // namespace korv
