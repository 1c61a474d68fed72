// SPDX-License-Identifier: MIT
// Mailboxes: many messages in one file, each starting with a "From " line
// (a body line that starts so is written ">From "). A part whose closing
// boundary is missing must not run on into the next message.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/byte_source.h"

namespace korv {

// Whether the file starts with a "From " line, as a mailbox does.
bool IsMailbox(ByteSource& file);

// A mailbox from the start of a part's body on, ending where the next
// message starts: at its "From " line, less the empty line the mailbox put
// before it and the line end before that, which would have been the missing
// closing boundary's (as the one before any boundary is). The bytes are read
// as they are asked for, in order, and looked at once.
class UpToNextMessage : public ByteSource {
 public:
  UpToNextMessage(std::unique_ptr<ByteSource> mailbox, uint64_t bodyStart);
  long ReadAt(uint64_t offset, char* dst, std::size_t n) override;
  uint64_t Size() const override { return limit_; }
  FileCause Cause() const override { return mailbox_->Cause(); }

 private:
  void Look(uint64_t offset, const char* bytes, std::size_t n);
  void EndBefore(uint64_t fromLine);

  std::unique_ptr<ByteSource> mailbox_;
  uint64_t start_;
  uint64_t limit_;
  bool found_ = false;
};

}  // namespace korv
