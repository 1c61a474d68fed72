// SPDX-License-Identifier: MIT
// The clipboard as the input of a decode run: its text, up to its first NUL,
// copied into a private temporary file that the run reads as it reads a
// listed file, and taken off the clipboard only once the run wrote
// everything it held.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decode_outcome.h"
#include "host/allocator.h"
#include "host/clipboard.h"
#include "host/operation_ui.h"
#include "platform/random.h"
#include "platform/temp_file.h"

namespace korv {

class ClipboardInput {
 public:
  // `clipboard`: null where there is none (the terminal).
  ClipboardInput(Clipboard* clipboard, OperationUi& ui, Allocator& alloc)
      : clipboard_(clipboard), ui_(ui), alloc_(alloc) {}
  enum Copy : uint8_t {
    Copied,
    Unread,  // the clipboard's text could not be had (said)
    NoCopy,  // no copy could be made or written whole (said)
  };
  // The clipboard's text copied into `copy`, made now.
  Copy CopyText(PrivateCopy& copy, Random& random);
  // The text is taken off the clipboard only once it is safe elsewhere:
  // after a run that wrote every section it held whole (`outcome`). Text
  // that decodes to nothing, or only in part, stays to be copied again.
  void EmptyIfDecoded(const DecodeOutcome& outcome);

 private:
  bool ReadText(std::string& text);
  Clipboard* clipboard_;
  OperationUi& ui_;
  Allocator& alloc_;
};

}  // namespace korv
