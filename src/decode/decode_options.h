// SPDX-License-Identifier: MIT
// The options one decode operation runs with, copied from the settings.
#pragma once

#include <string>
#include <vector>

#include "codecs/code_format.h"
#include "codecs/decode_tables.h"
#include "host/types.h"
#include "platform/priority.h"

namespace korv {

struct DecodeOutcome;  // decode/decode_outcome.h
class StreamOutput;    // platform/stream_output.h

using FileList = std::vector<std::string>;
using OutputList = std::vector<std::string>;

struct DecodeOptions {
  CodeFormat Format = CodeFormat::MIME;
  DetectMode Detect = DetectMode::ByHeader;
  JoinMode Join = JoinMode::AutoJoin;
  bool ConfirmJoin = false;
  bool FastDecoding = false;
  bool ClipboardSource = false;
  bool UseDefaultFilename = true;
  bool EmptyClipboardAfterRead = true;
  bool CloseOnDone = true;
  // Each output reaches the disk before it gets its name, and its directory
  // before the run ends.
  bool Sync = false;
  // A TNEF container's HTML or RTF body is saved beside its attachments.
  bool TnefBody = false;
  // A container (TNEF) is kept beside the files unpacked from it; off, it
  // is dropped once everything in it was written whole.
  bool KeepContainers = true;
  std::string DefaultDirectory;  // empty, or ends with "/"
  const DecodeTables* tables = nullptr;
  const FileList* Files = nullptr;
  // When given, the file each entry of Files stands for (a private converted
  // copy stands for its original): its name is shown, and its directory gets
  // the outputs when DefaultDirectory is empty.
  const FileList* SourceNames = nullptr;
  OutputList* Outputs = nullptr;
  // Filled at the end of the run with what it came to, each input's result
  // among it (the list keeps the inputs not done with).
  DecodeOutcome* Outcome = nullptr;
  WorkPriority Priority;  // the work's own thread and level, where it has one
  // Decoding to standard output: the first section goes here as it is
  // decoded, never named; a second one ends the run (DecodeToStream).
  StreamOutput* SendTo = nullptr;
};

}  // namespace korv
