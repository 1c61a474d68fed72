// SPDX-License-Identifier: MIT
// Decoding to standard output: the section goes out as it is decoded, as a
// pipe's reader wants it, with nothing staged and no name to settle. What
// went out can't be taken back: a section that does not end well is said
// to be cut short, and one input that holds more than one section (which
// would run together on the stream) ends the run at the second.
#include <cstring>

#include "codecs/md5.h"
#include "decode/decode_operation.h"
#include "decode/encoded_words.h"
#include "platform/stream_output.h"

namespace korv {

namespace {

constexpr const char* kSentOn = "(standard output)";
constexpr const char* kCutShort = "The data sent is cut short.";

// Passes the bytes on and keeps their MD5, for a MIME part's Content-MD5.
// A cut the decoder makes (its padding) leaves the digest unknown.
class DigestedOutput : public Output {
 public:
  explicit DigestedOutput(StreamOutput& out) : out_(out) {}
  bool Write(const void* data, std::size_t n) override {
    digest_.Update(data, n);
    return out_.Write(data, n);
  }
  using Output::Write;
  bool Flush() override { return out_.Flush(); }
  uint64_t Length() const override { return out_.Length(); }
  bool Truncate(uint64_t length) override {
    if (length < out_.Length()) known_ = false;
    return out_.Truncate(length);
  }
  // Whether the bytes sent are those `md5` (Base64, as the header gives it)
  // names; true when it names nothing this can check.
  bool Fits(const std::string& md5) {
    std::string want;
    if (!known_ || md5.empty() || !DecodeBase64Text(md5, want) || want.size() != 16) return true;
    const Md5::Digest got = digest_.Finish();
    return std::memcmp(got.data(), want.data(), got.size()) == 0;
  }

 private:
  StreamOutput& out_;
  Md5 digest_;
  bool known_ = true;
};

}  // namespace

void DecodeOperation::DecodeToStream() {
  StreamOutput& stream = *ctx_.options.SendTo;
  if (streamed_) {
    ++ctx_.outcome.failed;
    ui_.ShowMessage({"Standard output takes a single section, and " + ctx_.inputTitle +
                         " holds more than one:\nthe rest was not decoded (decode into a "
                         "directory to have them all).",
                     kCaptionError, Buttons::Ok, Icon::Warning});
    ctx_.run.RequestAbort();
    return;
  }
  streamed_ = true;
  ui_.SetStatus("Decoding: " + ctx_.inputTitle);
  ++ctx_.counts.decoded;
  const bool stoppedBefore = ctx_.run.skipRequested;
  DigestedOutput out(stream);
  body_ = reader_.Read(out, BtoaState{});
  const bool stopped = !stoppedBefore && ctx_.run.skipRequested;
  const FileCause readCause = ctx_.input->ErrorCause();
  BodyEnd end = BodyEnd::Whole;
  if (!stopped && !stream.Failed() && readCause == FileCause::None) end = reader_.Ending();
  stream.Finish();
  if (stream.Failed()) {
    ++ctx_.outcome.failed;
    stage_.ShowFileFailure(kOutputWriteError, kSentOn, stream.Cause(), kCutShort);
  } else if (readCause != FileCause::None) {
    ++ctx_.outcome.failed;
    stage_.ShowReadFailure(readCause, std::string(kSentOn) + "\n" + kCutShort);
  } else if (end != BodyEnd::Whole || stopped) {
    ++ctx_.outcome.failed;
    const std::string why = end == BodyEnd::CutOff ? "The data ends before its end line:\n"
                                                   : "Decoding stopped before the end of:\n";
    const std::string inside =
        end == BodyEnd::TextInside ? "\nA line that is no Base64 data stands inside the data." : "";
    ui_.ShowMessage(
        {why + kSentOn + inside + "\n" + kCutShort, kCaptionFileError, Buttons::Ok, Icon::Warning});
  } else if (body_.checkFailed || !out.Fits(ctx_.section.md5)) {
    ++ctx_.outcome.failed;
    ui_.ShowMessage({"The data does not fit its check values:\n" + std::string(kSentOn),
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  } else if (body_.damaged) {
    ++ctx_.outcome.failed;  // its decoder said what is wrong
  } else {
    ctx_.outcome.Written(kSentOn);
  }
}

}  // namespace korv
