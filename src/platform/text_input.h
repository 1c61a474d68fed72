// SPDX-License-Identifier: MIT
// Encoded input read as text: CR LF and LF each end a line, a lone CR is an
// ordinary character. Positions are exact byte offsets, so Seek(Tell()) works
// whatever the line ends are. Reading is buffered; no call allocates per line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_source.h"

namespace korv {

class TextInput {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  explicit TextInput(std::size_t bufferSize = kDefaultBufferSize);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Opens a file for reading; the cause when it fails.
  FileCause Open(const std::string& path);
  // Reads from any source (memory in tests).
  void Attach(std::unique_ptr<ByteSource> source);
  // Reads the bytes of the file at `path` from `source`, which holds them
  // already (read ahead): Path() then names the file.
  void Attach(std::unique_ptr<ByteSource> source, const std::string& path) {
    Attach(std::move(source));
    path_ = path;
  }
  void Close();
  bool IsOpen() const { return source_ != nullptr; }
  const std::string& Path() const { return path_; }

  // The next whole line without its line end, into `line` (its capacity is
  // reused). A line longer than `maxLen` keeps its first `maxLen` characters;
  // the rest is read and dropped. False at the end of the input.
  bool ReadLine(std::string& line, std::size_t maxLen = 65536);

  // Up to `max` characters of the current line into `dst`; `len` is the count.
  // `ended` is set when the line end (or the end of the input) follows the
  // piece; it is then consumed, so a line of exactly `max` characters comes
  // back whole with `ended` set. False at the end of the input, nothing read.
  bool ReadPiece(char* dst, std::size_t max, std::size_t& len, bool& ended);
  // As ReadPiece, but the piece is left where it lies in the input's buffer:
  // `piece` points at it until the next call that reads or seeks. Spares the
  // copy where a decoder looks at every character once anyway.
  bool PeekPiece(std::size_t max, const char*& piece, std::size_t& len, bool& ended);

  // The next line when it has exactly `n` characters and lies whole in the
  // buffer with its line end (CR LF, or an LF not after a CR): `line` points
  // at it until the next call that reads or seeks, `taken` is its length
  // with the line end. Nothing is consumed (see Consume). False otherwise,
  // and the line is then read the usual way.
  bool PeekLineOf(std::size_t n, const char*& line, std::size_t& taken);
  // Moves on by `taken`, as PeekLineOf gave it, or by bytes of Buffered.
  void Consume(std::size_t taken) { bufPos_ += taken; }

  // What is buffered from the current position, to be looked at where it
  // lies: valid until the next call that reads or seeks. Empty when nothing
  // is buffered (see BufferMore); Consume moves past what was looked at.
  std::string_view Buffered() const { return {buf_.get() + bufPos_, bufLen_ - bufPos_}; }
  // Keeps what is buffered from the current position and reads more of the
  // input after it. False when the buffer is full of it already, or the
  // input ends (or fails) first.
  bool BufferMore() {
    const std::size_t rest = bufLen_ - bufPos_;
    return rest + 1 <= capacity_ && Ensure(rest + 1);
  }

  // Moves past whole lines for which `take(chars, len)` is true, where they
  // lie in the buffer, copying nothing: `chars` and `len` are the line as
  // ReadLine gives it (without its line end; a line longer than the buffer
  // is never offered). Stops at the start of the first line `take` keeps,
  // of one that does not fit the buffer, or of a last line without a line
  // end, and returns false; returns true after a buffer's worth of lines,
  // with more read in (call again: between calls the caller may look at
  // the clock or the user).
  template <class Take>
  bool SkipLines(Take&& take);

  // Raw bytes from the current position, line ends untranslated. Returns the
  // count; 0 at the end of the input.
  std::size_t ReadRaw(char* dst, std::size_t n);
  // As ReadRaw, but once the buffer is drained the rest is read from the
  // source straight into `dst`, sparing a copy (for large chunked reads).
  std::size_t ReadRawDirect(char* dst, std::size_t n);

  uint64_t Tell() const { return bufStart_ + bufPos_; }
  void Seek(uint64_t position);
  uint64_t Length() const { return source_ ? source_->Size() : 0; }
  bool AtEnd();
  // Set after a read error; the input then reads as ended.
  FileCause ErrorCause() const { return error_; }
  // Notes a read error met by another reader of this input's source (see
  // Source): from here on the input reads as ended, as after its own.
  void Fail(FileCause cause) {
    if (error_ == FileCause::None) error_ = cause == FileCause::None ? FileCause::HardIO : cause;
    bufStart_ = Tell();
    bufLen_ = bufPos_ = 0;
  }
  // The source read from, for a second reader of the same bytes (a part of
  // them decoded alone); null when closed.
  ByteSource* Source() const { return source_.get(); }
  // Whether the file was written to after it was opened (ByteSource::Grew).
  bool Grew() const { return source_ && source_->Grew(); }

 private:
  // Makes at least `need` bytes available from the current position; false
  // when the input ends (or fails) first.
  bool Ensure(std::size_t need);

  std::unique_ptr<ByteSource> source_;
  std::string path_;
  // Below this a buffer is kept for the next file rather than made anew.
  static constexpr std::size_t kSmallBuffer = 64 * 1024;

  std::size_t readSize_;    // bytes asked of the source per read
  std::size_t bufferSize_;  // the buffer asked for
  std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  uint64_t bufStart_ = 0;  // file offset of buf_[0]
  std::size_t bufLen_ = 0;
  std::size_t bufPos_ = 0;
  FileCause error_ = FileCause::None;
};

inline std::size_t TextInput::ReadRawDirect(char* dst, std::size_t n) {
  std::size_t total = ReadRaw(dst, std::min(n, bufLen_ - bufPos_));
  while (total < n && source_ && error_ == FileCause::None) {
    uint64_t at = Tell();
    long r = source_->ReadAt(at, dst + total, n - total);
    if (r <= 0) {
      if (r < 0)
        error_ = source_->Cause() != FileCause::None ? source_->Cause() : FileCause::HardIO;
      break;
    }
    total += static_cast<std::size_t>(r);
    bufStart_ = at + static_cast<uint64_t>(r);  // the buffer stays empty, now at the new position
    bufLen_ = bufPos_ = 0;
  }
  return total;
}

inline bool TextInput::PeekLineOf(std::size_t n, const char*& line, std::size_t& taken) {
  if (bufLen_ - bufPos_ < n + 2 && !Ensure(n + 2)) return false;
  const char* s = buf_.get() + bufPos_;
  if (s[n] == '\r' && s[n + 1] == '\n')
    taken = n + 2;
  else if (s[n] == '\n' && (n == 0 || s[n - 1] != '\r'))
    taken = n + 1;
  else
    return false;
  line = s;
  return true;
}

template <class Take>
bool TextInput::SkipLines(Take&& take) {
  const std::string_view buffered = Buffered();
  std::size_t used = 0;
  while (const void* lf = std::memchr(buffered.data() + used, '\n', buffered.size() - used)) {
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - buffered.data());
    const char* line = buffered.data() + used;
    std::size_t len = end - used;
    if (len > 0 && line[len - 1] == '\r') --len;
    if (!take(line, len)) {
      Consume(used);
      return false;
    }
    used = end + 1;
  }
  Consume(used);
  return BufferMore();
}

}  // namespace korv
