// SPDX-License-Identifier: MIT
#include "cli/terminal_host.h"

#include "cli/terminal_text.h"
#include "decode/decode_operation.h"
#include "encode/encode_operation.h"
#include "host/allocator.h"
#include "platform/byte_source.h"
#include "platform/files.h"
#include "platform/stream_source.h"
#include "platform/temp_file.h"

namespace korv {

std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)>
TerminalHost::InputOpener() {
  if (stdinPath_.empty()) return {};
  return [this, taken = false](const std::string& path, FileCause& cause) mutable {
    std::unique_ptr<ByteSource> source;
    if (path != stdinPath_ || !StreamSource::NeedsStream(0)) {
      source = FileSource::Open(path, cause);
    } else if (taken) {
      cause = FileCause::ReadOnce;  // a second look at a pipe read through once
    } else {
      taken = true;
      source = std::make_unique<StreamSource>(0, holdDirectory_);
    }
    return source;
  };
}

RunOutcome TerminalHost::RunDecode(const DecodeOptions& options, Random& random) {
  DecodeServices services{ui_, ui_, &ui_, nullptr, random, DefaultAllocator()};
  services.openInput = InputOpener();
  if (!sources_.empty()) {
    // Messages of a mailbox through their source; anything else as before.
    services.openInput = [this, other = std::move(services.openInput)](const std::string& path,
                                                                       FileCause& cause) {
      for (InputSource* source : sources_)
        if (source->Holds(path)) return source->Open(path, cause);
      if (other) return other(path, cause);
      std::unique_ptr<ByteSource> file = FileSource::Open(path, cause);
      return file;
    };
  }
  DecodeOptions handed = options;
  handed.SendTo = decodeTo_;
  DecodeOperation op(handed, services);
  op.Run();
  decoded_.clear();
  const std::vector<InputResult>& results = op.Outcome().inputs;
  if (options.Files)
    for (std::size_t i = 0; i < options.Files->size() && i < results.size(); ++i)
      decoded_.emplace_back((*options.Files)[i], results[i] == InputResult::Written ||
                                                     results[i] == InputResult::NoAttachment);
  // The operation counts what it passed over itself; the prompt's skip mark
  // is only cleared for the next run.
  (void)ui_.TakeSkipped();
  return op.Failed() ? RunOutcome::Failed : RunOutcome::Completed;
}

RunOutcome TerminalHost::RunEncode(const EncodeOptions& options, Random& random) {
  EncodeOptions handed = options;
  handed.SendTo = sendTo_;
  handed.Mail = mail_;
  EncodeOperation op(handed, EncodeServices{ui_, ui_, nullptr, random, clock_, DefaultAllocator()});
  (void)ui_.TakeSkipped();
  op.Run();
  // Both are read: taking the skip mark also clears it for the next run.
  const bool skipped = ui_.TakeSkipped();
  return op.Failed() || skipped ? RunOutcome::Failed : RunOutcome::Completed;
}

TerminalHost::~TerminalHost() = default;

bool TerminalHost::RunConversion(ConvertTextModel& model) {
  return ui_.RunConversion(model, [this](FileOutput& copy) {
    auto made = std::make_unique<PrivateCopy>();
    if (!made->Create(*random_)) return false;
    copy.Adopt(made->Writer(), made->Path());
    privateCopies_.push_back(std::move(made));
    return true;
  });
}

void TerminalHost::ShowOutputList(const OutputList& outputs, int /*mode*/) {
  // Raw names for a pipe; a terminal gets them escaped.
  const TerminalStreams& s = ui_.Streams();
  for (const std::string& path : outputs) {
    std::string shown = s.outIsTerminal ? EscapeForTerminal(path) : path;
    std::fprintf(s.out, "%s\n", shown.c_str());
  }
  std::fflush(s.out);
}

}  // namespace korv
