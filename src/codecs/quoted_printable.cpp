// SPDX-License-Identifier: MIT
#include "codecs/quoted_printable.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codecs/boundary_line.h"
#include "codecs/hex_digits.h"
#include "codecs/qp_kernels.h"

namespace korv {

namespace {

constexpr std::size_t kPiece = 4096;
constexpr std::size_t kOutSize = 16384;
// The batch is written out once it holds kOutSize bytes; past that it has
// room for a piece, which a run is copied into whole.
constexpr std::size_t kBatchSize = kOutSize + kPiece + kQpSlack;
constexpr uint32_t kCharsPerLine = 78;

int HexValue(char c) { return kHexDigitValue[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The decoder's state across the pieces of a line: the white space seen but
// not yet known to be inside the line, and a pending "=" with its first digit.
class QpLine {
 public:
  // Below the SSE2 level every character goes through the state machine one
  // at a time (the reference form); from it up, a vector step copies the
  // plain runs and decodes the escapes between them, and only the rest goes
  // through the state machine.
  QpLine(char* out, Output& output, KernelLevel level)
      : out_(out),
        output_(output),
        runs_(level >= KernelLevel::Sse2 ? QpRunsFor(level) : nullptr) {}

  // `over`: the bytes after the piece that may be read (the line end and
  // what follows it in the input's buffer), no part of the piece.
  void Feed(const char* text, std::size_t n, std::size_t over) {
    if (runs_ == nullptr) {
      for (std::size_t i = 0; i < n; ++i) Char(text[i]);
      return;
    }
    std::size_t i = 0;
    while (i < n) {
      if (state_ != State::Text || blanks_ != 0) {
        Char(text[i++]);
        continue;
      }
      std::size_t made = 0;
      const std::size_t stop = i + runs_(text + i, n - i, over, out_ + used_, made);
      if (stop == n) {
        // Blanks at the end of the piece may end the line: they are taken
        // back and held. None of them came from an escape, whose characters
        // are no blanks.
        std::size_t held = 0;
        while (held < n - i && IsBlank(text[n - 1 - held])) ++held;
        Taken(made - held);
        for (std::size_t k = n - held; k < n; ++k) Char(text[k]);
        return;
      }
      Taken(made);
      state_ = State::Equals;  // an "=" that is no whole escape: the rest one by one
      i = stop + 1;
    }
  }

  // The line has ended; `lineEnd` is its CR LF or LF (empty at the end of
  // the input). The line end is held back until the next line shows that it
  // is not the boundary's.
  void End(std::string_view lineEnd) {
    bool soft = false;
    if (state_ == State::Equals) {
      soft = true;  // "=" and perhaps blanks: a soft line break
    } else if (state_ == State::FirstDigit) {
      Put('=');
      Put(digit_);
    }
    state_ = State::Text;
    blanks_ = 0;  // trailing white space is not data
    held_ = soft ? std::string_view() : lineEnd;
  }

  // A new line starts: the previous one's line end is data after all.
  void ReleaseLineEnd() {
    for (char c : held_) Put(c);
    held_ = {};
  }

  void Flush() {
    if (used_ > 0) output_.Write(out_, used_);
    used_ = 0;
  }

 private:
  enum class State { Text, Equals, FirstDigit };

  void Put(char c) {
    out_[used_++] = c;
    if (used_ >= kOutSize) Flush();
  }
  // `n` bytes were copied to the end of the batch.
  void Taken(std::size_t n) {
    used_ += n;
    if (used_ >= kOutSize) Flush();
  }
  void PutBlanks() {
    for (std::size_t k = 0; k < blanks_; ++k) Put(blank_[k]);
    blanks_ = 0;
  }

  void Char(char c) {
    if (state_ == State::Equals) {
      if (IsBlank(c) && blanks_ < sizeof blank_) {
        blank_[blanks_++] = c;  // blanks after "=" may end a soft line break
        return;
      }
      if (blanks_ == 0 && HexValue(c) >= 0) {
        digit_ = c;
        state_ = State::FirstDigit;
        return;
      }
      Put('=');  // a lone "=" stands for itself
      PutBlanks();
      state_ = State::Text;
    } else if (state_ == State::FirstDigit) {
      state_ = State::Text;
      if (HexValue(c) >= 0) {
        Put(static_cast<char>(HexValue(digit_) << 4 | HexValue(c)));
        return;
      }
      Put('=');
      Put(digit_);
    }
    if (IsBlank(c)) {
      if (blanks_ == sizeof blank_) PutBlanks();  // a long run: the earlier part is data
      blank_[blanks_++] = c;
      return;
    }
    PutBlanks();
    if (c == '=') {
      state_ = State::Equals;
      return;
    }
    Put(c);
  }

  char* out_;
  Output& output_;
  QpRunsFn runs_;
  std::size_t used_ = 0;
  State state_ = State::Text;
  char digit_ = 0;
  char blank_[256] = {};
  std::size_t blanks_ = 0;
  std::string_view held_;
};

// The bytes after a piece just peeked that lie in the input's buffer.
std::size_t Over(const TextInput& input, const char* text, std::size_t n) {
  const std::string_view rest = input.Buffered();
  return static_cast<std::size_t>(rest.data() + rest.size() - (text + n));
}

}  // namespace

void DecodeQuotedPrintable(TextInput& input, Output& output, std::string_view boundary,
                           CodecHost& host, QpInputEnd end,
                           std::span<const std::string> enclosing) {
  DecodeQuotedPrintableAt(BestKernelLevel(), input, output, boundary, host, end, enclosing);
}

void DecodeQuotedPrintableAt(KernelLevel level, TextInput& input, Output& output,
                             std::string_view boundary, CodecHost& host, QpInputEnd end,
                             std::span<const std::string> enclosing) {
  const auto endsBody = [&](const char* text, std::size_t n) {
    return EndsBody(text, n, boundary, enclosing);
  };
  Buffer batch = host.Allocate(kBatchSize);
  if (!batch) {
    host.ShowNoMemory();
    return;
  }
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
  QpLine line(batch.get(), output, level);
  bool firstLine = true;
  bool atBoundary = false;
  while (!host.SkipRequested()) {
    const uint64_t start = input.Tell();
    const char* text = nullptr;
    std::size_t n = 0;
    bool ended = false;
    if (!input.PeekPiece(kPiece, text, n, ended)) break;
    if (ended && endsBody(text, n)) {
      atBoundary = true;
      break;
    }
    if (!firstLine) line.ReleaseLineEnd();
    firstLine = false;
    uint64_t chars = n;
    line.Feed(text, n, Over(input, text, n));
    while (!ended && input.PeekPiece(kPiece, text, n, ended)) {
      line.Feed(text, n, Over(input, text, n));
      chars += n;
    }
    // A hard line break is a line end of the text, however the mail ended
    // its lines on the way (CR LF on the wire, in IMAP and Windows mail
    // files): it is written as LF.
    const bool lineEnd = input.Tell() - start > chars;
    line.End(lineEnd ? "\n" : "");
    progress.Add(host, chars);
    host.PumpMessages();
  }
  // The input's own last line end is data, unless it stands where a
  // boundary should have come.
  if (!atBoundary && end == QpInputEnd::BodyEnd && !host.SkipRequested()) line.ReleaseLineEnd();
  line.Flush();
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
