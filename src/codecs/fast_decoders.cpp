// SPDX-License-Identifier: MIT
#include "codecs/fast_decoders.h"

#include <algorithm>
#include <cstring>

#include "codecs/base64.h"
#include "codecs/fast_tuning.h"
#include "codecs/text_blanks.h"
#include "codecs/uuxx.h"

namespace korv {

namespace {

// The longest line decoded here. A longer one, like anything else out of the
// ordinary, is left to the line decoder.
constexpr std::size_t kMaxText = 256;
// Enough to see the end of a line of kMaxText characters and its CR LF.
constexpr std::size_t kLookahead = kMaxText + 2;

enum class LineKind { Data, End, HandOver };

// Base64 lines that need neither a carry nor a fill are decoded here; the
// first that would (a length that is not a multiple of 4, or white space to
// drop) goes with the rest of the body to DecodeBase64. Nothing is carried at
// the start of a line here, so it takes over exactly where it would have stood.
struct Base64Lines {
  // The line decoder; true when a line that is no Base64 text ended the data.
  static bool LineDecode(TextInput& input, Output& output, const DecodeTable& table,
                         CodecHost& host) {
    return DecodeBase64EndedByText(input, output, table, host);
  }
  // A blank line may stand inside the data (see DecodeBase64).
  static constexpr bool kBlankMayGoOn = true;

  static LineKind Classify(const char* s, std::size_t n) {
    if (n == 0) return LineKind::End;
    if (n > kMaxText) return LineKind::HandOver;
    if (n >= 2 && s[0] == '-' && s[1] == '-') return LineKind::End;  // a MIME boundary
    if (HasTextBlank(s, n)) return LineKind::HandOver;
    // A line that is no Base64 text ends the data: the line decoder stops there.
    if (n % 4 != 0 || !IsBase64Text(s, n)) return LineKind::HandOver;
    return LineKind::Data;
  }
  // Lines of this length can take the quick way.
  static bool Regular(std::size_t n) { return n >= 4 && n % 4 == 0; }

  // A Data line; returns the bytes it keeps. Its "=" take back only bytes of
  // their own line.
  static std::size_t Decode(const DecodeTable& table, const char* s, std::size_t n, uint8_t* dst) {
    DecodeGroups(table, s, n / 4, dst);
    std::size_t bytes = n / 4 * 3;
    std::size_t pads = 0;
    while (pads < n && s[n - 1 - pads] == '=') ++pads;
    return bytes - std::min(pads, bytes);
  }
  // A line of a regular length n that is not yet known to hold no line feed.
  static bool DecodeQuick(const GroupKernel& kernel, const char* s, std::size_t n, uint8_t* dst,
                          std::size_t& kept) {
    if (s[n - 1] == '=' || (s[0] == '-' && s[1] == '-')) return false;
    // A line with white space goes the careful way.
    if (!kernel.DecodeCleanLine(s, n, dst)) return false;
    kept = n / 4 * 3;
    return true;
  }
};

// UU and XX lines: the length character, then groups; a last group cut short
// reads as filled with "~". Every line stands alone, so only lines longer
// than kMaxText go to DecodeUuXx.
struct UuXxLines {
  static bool LineDecode(TextInput& input, Output& output, const DecodeTable& table,
                         CodecHost& host) {
    DecodeUuXx(input, output, table, host);
    return false;
  }
  static constexpr bool kBlankMayGoOn = false;

  static LineKind Classify(const char* s, std::size_t n) {
    if (n == 0) return LineKind::End;
    if (n == 1 && (s[0] == '+' || s[0] == '`' || s[0] == '~')) return LineKind::End;
    if (n == 3 && (s[0] | 0x20) == 'e' && (s[1] | 0x20) == 'n' && (s[2] | 0x20) == 'd')
      return LineKind::End;
    return n > kMaxText ? LineKind::HandOver : LineKind::Data;
  }
  static bool Regular(std::size_t n) { return n >= 5 && (n - 1) % 4 == 0; }

  static std::size_t Decode(const DecodeTable& table, const char* s, std::size_t n, uint8_t* dst) {
    std::size_t chars = n - 1;
    std::size_t whole = chars / 4;
    DecodeGroups(table, s + 1, whole, dst);
    std::size_t bytes = whole * 3;
    if (chars % 4 != 0) {
      char group[4] = {'~', '~', '~', '~'};
      std::memcpy(group, s + 1 + whole * 4, chars % 4);
      DecodeGroups(table, group, 1, dst + bytes);
      bytes += 3;
    }
    return std::min<std::size_t>(bytes, table[static_cast<unsigned char>(s[0])]);
  }
  static bool DecodeQuick(const GroupKernel& kernel, const char* s, std::size_t n, uint8_t* dst,
                          std::size_t& kept) {
    if (s[0] == '\n') return false;
    if (!kernel.DecodeLine(s + 1, n - 1, dst)) return false;
    kept = std::min<std::size_t>((n - 1) / 4 * 3, kernel.table[static_cast<unsigned char>(s[0])]);
    return true;
  }
};

// The bar seen by a line decoder that takes over a section: it goes on from
// the steps already taken instead of starting again at 0.
class ContinuedBar final : public OperationUi {
 public:
  ContinuedBar(OperationUi& ui, int taken) : ui_(ui), taken_(taken) {}
  void Attach(RunState* state) override { ui_.Attach(state); }
  void SetStatus(std::string_view text) override { ui_.SetStatus(text); }
  void SetProgress(int position, int range) override {
    ui_.SetProgress(std::min(range, taken_ + position), range);
  }
  void PumpMessages() override { ui_.PumpMessages(); }
  void Repaint() override { ui_.Repaint(); }
  void OperationFinished(std::string_view status) override { ui_.OperationFinished(status); }
  Answer ShowMessage(const Message& message) override { return ui_.ShowMessage(message); }

 private:
  OperationUi& ui_;
  int taken_;
};

// One section read in large raw chunks: one chunk is decoded between two
// pumped messages and its bytes are written out with one write. Lines are
// found by their exact byte offsets (CR LF or LF), so the input is left
// exactly where the line decoder would leave it: after the end line, at the
// end of the input, or, after a skip, after the last line decoded.
template <class Lines>
class FastSection {
 public:
  FastSection(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
              const FastTuning& tuning)
      : input_(input),
        output_(output),
        table_(table),
        host_(host),
        level_(tuning.level),
        chunkSize_(std::max(tuning.chunkSize, 2 * kLookahead)) {}

  // True when the line decoder, taking over, was stopped by a line of text.
  bool Run();

 private:
  void Fill();
  bool NextChunk();
  void WriteOut();
  // Ends the section here: false, it ended at no line of text.
  bool Finish(uint64_t position);
  bool HandOver();
  std::size_t FirstLineLength() const;

  TextInput& input_;
  Output& output_;
  const DecodeTable& table_;
  CodecHost& host_;
  const KernelLevel level_;
  const std::size_t chunkSize_;

  Buffer chunk_;
  Buffer out_;
  char* buf_ = nullptr;
  uint8_t* held_ = nullptr;
  std::size_t heldLen_ = 0;
  uint64_t base_ = 0;  // input offset of buf_[0]
  std::size_t pos_ = 0;
  std::size_t avail_ = 0;
  bool ended_ = false;    // nothing more to read
  uint64_t counted_ = 0;  // input offset up to which the bar has been told
  StepCounter progress_{0};
};

// Reads behind what the buffer holds, up to a full chunk.
template <class Lines>
void FastSection<Lines>::Fill() {
  std::size_t want = chunkSize_ - avail_;
  std::size_t got = input_.ReadRawDirect(buf_ + avail_, want);
  avail_ += got;
  if (got < want) ended_ = true;  // the end of the input, or a read error
}

// The chunk is done: its bytes go out, the bar moves, a message is pumped.
// Then the unfinished line moves to the front and the next chunk is read
// behind it. False when a skip was asked for.
template <class Lines>
bool FastSection<Lines>::NextChunk() {
  WriteOut();
  progress_.Add(host_, base_ + pos_ - counted_);
  counted_ = base_ + pos_;
  host_.PumpMessages();
  if (host_.SkipRequested()) return false;
  std::memmove(buf_, buf_ + pos_, avail_ - pos_);
  base_ += pos_;
  avail_ -= pos_;
  pos_ = 0;
  Fill();
  return true;
}

template <class Lines>
void FastSection<Lines>::WriteOut() {
  if (heldLen_ == 0) return;
  output_.Write(held_, heldLen_);
  heldLen_ = 0;
}

template <class Lines>
bool FastSection<Lines>::Finish(uint64_t position) {
  WriteOut();
  input_.Seek(position);
  host_.FillProgress();
  output_.Flush();
  return false;
}

// The line at pos_ is one for the line decoder: it decodes it and the rest of
// the section, behind the bytes already written, on the bar as it stands.
template <class Lines>
bool FastSection<Lines>::HandOver() {
  WriteOut();
  uint64_t position = base_ + pos_;
  chunk_.reset();
  out_.reset();
  input_.Seek(position);
  ContinuedBar bar(host_.Ui(), host_.StepsTaken());
  CodecHost lineHost(bar, host_.State(), host_.Alloc());
  const bool decoded = Lines::LineDecode(input_, output_, table_, lineHost);
  if (lineHost.Faulted()) host_.NoteFault();
  return decoded;
}

// True when the line at `next` (`avail` characters at hand) is whole in the
// buffer and is not more Base64 data, so a blank line before it ends the
// section; false when it is data or can't be seen whole here.
inline bool EndsAfterBlank(const char* next, std::size_t avail) {
  const auto* lf = static_cast<const char*>(std::memchr(next, '\n', std::min(avail, kLookahead)));
  if (lf == nullptr) return avail == 0;
  std::size_t i = static_cast<std::size_t>(lf - next);
  std::size_t n = i > 0 && next[i - 1] == '\r' ? i - 1 : i;
  return !IsBase64DataLine(next, n);
}

template <class Lines>
std::size_t FastSection<Lines>::FirstLineLength() const {
  const auto* lf = static_cast<const char*>(std::memchr(buf_, '\n', avail_));
  if (lf == nullptr) return avail_;
  std::size_t i = static_cast<std::size_t>(lf - buf_);
  return i > 0 && buf_[i - 1] == '\r' ? i - 1 : i;
}

template <class Lines>
bool FastSection<Lines>::Run() {
  // No line gives more bytes than it has characters with its line end, so a
  // chunk's bytes fit in a chunk (and the kernels' scratch after them).
  chunk_ = host_.Allocate(chunkSize_);
  if (chunk_) out_ = host_.Allocate(chunkSize_ + kKernelSlack);
  if (!chunk_ || !out_) {
    chunk_.reset();
    host_.ShowNoMemory();
    return false;
  }
  buf_ = chunk_.get();
  held_ = reinterpret_cast<uint8_t*>(out_.get());
  base_ = counted_ = input_.Tell();
  Fill();

  // One step per (L - 200 - (L - 200) / (len + 2)) / 35 characters read, len
  // being the length of the first data line.
  progress_ =
      StepCounter(DecodeStepSize(input_.Length(), static_cast<uint32_t>(FirstLineLength() + 2)));
  host_.ResetProgress();
  host_.Repaint();
  if (host_.SkipRequested()) return Finish(base_);

  const GroupKernel kernel(table_, level_);
  std::size_t quick = 0;  // length of the last regular line; 0 while there is none
  for (;;) {
    // Lines of the last regular length, as long as they come.
    if (quick != 0) {
      while (avail_ - pos_ >= quick + 2) {
        const char* s = buf_ + pos_;
        std::size_t end;
        if (s[quick] == '\r' && s[quick + 1] == '\n')
          end = 2;
        else if (s[quick] == '\n' && s[quick - 1] != '\r')
          end = 1;
        else
          break;
        std::size_t kept;
        if (!Lines::DecodeQuick(kernel, s, quick, held_ + heldLen_, kept)) break;
        heldLen_ += kept;
        pos_ += quick + end;
      }
    }

    // Any other line, found by its line feed.
    std::size_t rest = avail_ - pos_;
    if (rest < kLookahead && !ended_) {
      if (!NextChunk()) return Finish(base_ + pos_);
      continue;
    }
    if (rest == 0) return Finish(base_ + pos_);
    const char* s = buf_ + pos_;
    const auto* lf = static_cast<const char*>(std::memchr(s, '\n', std::min(rest, kLookahead)));
    // A line longer than kMaxText, or a last line without a line end.
    if (lf == nullptr) return HandOver();
    std::size_t i = static_cast<std::size_t>(lf - s);
    std::size_t n = i > 0 && s[i - 1] == '\r' ? i - 1 : i;
    switch (Lines::Classify(s, n)) {
      case LineKind::End:
        // After a blank line that may not end the data, the line decoder
        // decides, from the blank line on.
        if (Lines::kBlankMayGoOn && n == 0 && !EndsAfterBlank(s + i + 1, rest - i - 1))
          return HandOver();
        return Finish(base_ + pos_ + i + 1);
      case LineKind::HandOver:
        return HandOver();
      case LineKind::Data:
        heldLen_ += Lines::Decode(table_, s, n, held_ + heldLen_);
        quick = Lines::Regular(n) ? n : 0;
        pos_ += i + 1;
        break;
    }
  }
}

}  // namespace

bool DecodeBase64FastEndedByText(TextInput& input, Output& output, const DecodeTable& table,
                                 CodecHost& host, const FastTuning& tuning) {
  return FastSection<Base64Lines>(input, output, table, host, tuning).Run();
}

void DecodeBase64Fast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                      const FastTuning& tuning) {
  DecodeBase64FastEndedByText(input, output, table, host, tuning);
}

void DecodeUuXxFast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                    const FastTuning& tuning) {
  FastSection<UuXxLines>(input, output, table, host, tuning).Run();
}

void DecodeBase64Fast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  DecodeBase64Fast(input, output, table, host, FastTuning{});
}

bool DecodeBase64FastEndedByText(TextInput& input, Output& output, const DecodeTable& table,
                                 CodecHost& host) {
  return DecodeBase64FastEndedByText(input, output, table, host, FastTuning{});
}

void DecodeUuXxFast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  DecodeUuXxFast(input, output, table, host, FastTuning{});
}

}  // namespace korv
