// SPDX-License-Identifier: MIT
// The options one encode operation runs with, copied from the settings.
#pragma once

#include <functional>
#include <string>

#include "codecs/code_format.h"
#include "decode/decode_options.h"
#include "encode/envelope.h"
#include "host/types.h"
#include "platform/output.h"
#include "platform/priority.h"
#include "platform/stream_output.h"

namespace korv {

struct EncodeOptions {
  bool ToClipboard = false;
  CodeFormat Format = CodeFormat::MIME;
  EncodeMode Mode = EncodeMode::Individually;
  bool UseDefaultFilename = true;
  bool CloseOnDone = true;
  bool Sync = false;             // outputs reach the disk before they are named
  std::string DefaultDirectory;  // empty = the input's own directory; else ends with "/"
  const FileList* Files = nullptr;
  OutputList* Outputs = nullptr;  // null for the clipboard
  WorkPriority Priority;          // the work's own thread and level, where it has one
  // Encoding to standard output: all files go into one message, written to
  // this as it is made; it is never staged nor named.
  StreamOutput* SendTo = nullptr;
  // Addressing for every message written; empty: none.
  MailHeaders Mail;
};

}  // namespace korv
