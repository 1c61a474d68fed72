// SPDX-License-Identifier: MIT
#include "decode/binhex_pieces.h"

#include <algorithm>
#include <utility>

#include "codecs/decode_tables.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// Lines passed over before a later piece's data: blank lines, cut lines.
constexpr int kMostLeadLines = 8;
// BinHex writers wrap at 64 characters; a longer line is no data line.
constexpr std::size_t kFullLine = 64;
constexpr std::size_t kMostDataLine = 128;
constexpr uint64_t kLinesBetweenPumps = 4096;

bool InAlphabet(char c) { return kIsBinHexChar[static_cast<unsigned char>(c)]; }

// The line without the blanks a transport may have added at its end.
std::string_view Stripped(std::string_view line) {
  while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
  return line;
}

// A cut line ("---") is all dashes, which are BinHex characters too.
bool AllDashes(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == '-'; });
}

// Characters of the BinHex alphabet, with the opening colon at the start
// and the closing one at the end allowed.
bool IsDataLine(std::string_view line) {
  if (line.empty() || AllDashes(line)) return false;
  if (line.front() == ':') line.remove_prefix(1);
  if (!line.empty() && line.back() == ':') line.remove_suffix(1);
  return std::all_of(line.begin(), line.end(), InAlphabet);
}

}  // namespace

bool FindBinHexPieceData(TextInput& input) {
  const uint64_t start = input.Tell();
  std::string line;
  for (int i = 0; i < kMostLeadLines; ++i) {
    const uint64_t at = input.Tell();
    if (!input.ReadLine(line, kMostDataLine + 1)) break;
    const std::string_view text = Stripped(line);
    // Only a full line is taken as the sign of data, or the closing line
    // of the last piece, which may be all it holds.
    const bool closing = text.size() > 1 && text.back() == ':';
    if ((text.size() != kFullLine && !closing) || !IsDataLine(text) || text.front() == ':')
      continue;
    input.Seek(at);
    return true;
  }
  input.Seek(start);
  return false;
}

uint64_t BinHexPieceEnd(TextInput& input, CodecHost& host) {
  const uint64_t start = input.Tell();
  uint64_t end = start;
  std::string line;
  uint64_t lines = 0;
  while (input.ReadLine(line, kMostDataLine + 1) && line.size() <= kMostDataLine) {
    if (++lines % kLinesBetweenPumps == 0) {
      host.PumpMessages();
      if (host.SkipRequested()) break;
    }
    const std::string_view text = Stripped(line);
    if (!IsDataLine(text)) break;
    end = input.Tell();
    // The closing colon ends the data (an opening one stands alone only
    // on a first line of nothing else).
    if (text.back() == ':' && (text.size() > 1 || lines > 1)) break;
  }
  input.Seek(start);
  return end;
}

PieceChain::PieceChain(std::vector<TextPiece> pieces, ByteSource* own, std::string ownPath)
    : pieces_(std::move(pieces)), own_(own), ownPath_(std::move(ownPath)) {
  for (const TextPiece& p : pieces_) {
    starts_.push_back(size_);
    size_ += p.end > p.begin ? p.end - p.begin : 0;
  }
}

ByteSource* PieceChain::SourceOf(std::size_t piece) {
  if (own_ && pieces_[piece].path == ownPath_) return own_;
  if (openPiece_ != piece || !open_) {
    open_.reset();
    openPiece_ = piece;
    // The file was read a moment ago to find the piece; opened again by its
    // name only for the time its piece is read.
    FileCause cause = FileCause::None;
    open_ = FileSource::Open(pieces_[piece].path, cause);
    if (!open_) cause_ = cause == FileCause::None ? FileCause::Generic : cause;
  }
  return open_.get();
}

long PieceChain::ReadAt(uint64_t offset, char* dst, std::size_t n) {
  if (offset >= size_ || n == 0) return 0;
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto piece = static_cast<std::size_t>(after - starts_.begin()) - 1;
  const TextPiece& p = pieces_[piece];
  const uint64_t within = offset - starts_[piece];
  const uint64_t left = p.end - p.begin - within;
  ByteSource* source = SourceOf(piece);
  if (!source) return -1;
  const auto want = static_cast<std::size_t>(std::min<uint64_t>(n, left));
  const long got = source->ReadAt(p.begin + within, dst, want);
  if (got < 0) {
    cause_ = source->Cause() == FileCause::None ? FileCause::HardIO : source->Cause();
    return -1;
  }
  // A piece that ends before the place it was found to end at: its file
  // changed since.
  if (got == 0) {
    cause_ = FileCause::InputChanged;
    return -1;
  }
  return got;
}

}  // namespace korv
