// SPDX-License-Identifier: MIT
#include "codecs/binhex.h"

#include <algorithm>
#include <cstring>

#include "codecs/binhex_crc.h"
#include "codecs/binhex_kernels.h"
#include "codecs/encode_kernels.h"
#include "codecs/group_kernels.h"
#include "util/utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korv {

namespace {

constexpr uint8_t kMarker = 0x90;

// Decoder working limits.
constexpr std::size_t kOutSize = 16384;
// Asked for first: a file output takes writes this large straight to the
// file instead of copying them into its own buffer.
constexpr std::size_t kOutLarge = FileOutput::kWriteBuffer;
static_assert(kOutLarge == BinHexTuning::kLargeOutput);
constexpr std::size_t kOutShrink = 256;
constexpr std::size_t kOutMinimum = 800;
constexpr std::size_t kPiece = 1024;  // characters read at a time
// Compressed bytes held: many lines' worth, so that the run-length layer and
// the CRC work on long stretches rather than a line at a time.
constexpr std::size_t kHeldSize = 32768;
// Most bytes one line piece adds.
constexpr std::size_t kMostPerPiece = kPiece / 4 * 3 + 3;
// Characters gathered before they are turned into bytes, and the scratch a
// quick line copy writes behind them.
constexpr std::size_t kTextSize = 16384;
constexpr std::size_t kLineSlack = 16;
// Most bytes a compressed byte can stand for (a run of 255 from three bytes),
// and most a token cut off at the end of what is at hand can still give.
constexpr uint64_t kMostExpansion = 85;
constexpr uint64_t kMostCutToken = 255;
constexpr std::size_t kMaxName = 255;
// Lines looked at for the next piece after a cut line between two pieces of
// one file, and the characters of each that are looked at.
constexpr int kMostCutLines = 32;
constexpr std::size_t kCutLineSize = 128;
constexpr std::size_t kHeaderFixed = 22;  // header bytes besides the name

// Encoder working limits.
constexpr std::size_t kBlock = 2040;  // header and data bytes compressed at a time
constexpr std::size_t kMaxEncodeName = 63;
constexpr std::size_t kPieceBytes = 48;  // one line of 64 characters
constexpr int kLineWidth = 64;
constexpr std::size_t kCompSize = 4180;
constexpr std::size_t kWorkSize = 5632;
// Up to two bytes left from the block before, the compressed block (at most
// twice its bytes), the data CRC with its escapes and the resource CRC.
constexpr std::size_t kMostCompressed = 2 + 2 * kBlock + 4 + 2;
// The encode kernel reads a little past the last group it takes.
static_assert(kMostCompressed + kEncodeSlack <= kCompSize);
// Their characters, each line with its CR LF, and a held-back line break.
constexpr std::size_t kMostChars = (kMostCompressed + 2) / 3 * 4;
static_assert(kMostChars + 2 * (kMostChars / kLineWidth + 1) <= kWorkSize);
static_assert(kBlock <= kWorkSize);  // the raw block is read into the work buffer

constexpr char kIntroLine[] = "(This file must be converted with BinHex 4.0)\r\n";

// The line at s when it has n characters (a line end follows, and no line
// feed is among them), copied to dst; `taken` is its length with the line
// end. The copy may write up to 15 bytes more, and reads as many past the
// line. False otherwise, and dst holds nothing of use.
inline bool CopyLine(const char* s, std::size_t n, char* dst, std::size_t& taken) {
  if (s[n] == '\r' && s[n + 1] == '\n')
    taken = n + 2;
  else if (s[n] == '\n' && s[n - 1] != '\r')
    taken = n + 1;
  else
    return false;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  if (n == 64) {  // the usual width, in four blocks without a loop
    __m128i v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), v[k]);
      v[k] = _mm_cmpeq_epi8(v[k], lf);
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
    return _mm_movemask_epi8(any) == 0;
  }
  unsigned found = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    found |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
  }
  if (i < n) {
    // Characters past the line's own (its line end, more lines) are copied
    // as scratch but not looked at.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    found |=
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))) & ((1u << (n - i)) - 1u);
  }
  return found == 0;
#else
  if (std::memchr(s, '\n', n) != nullptr) return false;
  std::memcpy(dst, s, n);
  return true;
#endif
}

// A line that starts with "---" inside the data is a cut line between two
// pieces of the file ("---", "--- part 2 of 5 ---"), unless it is data.
inline bool StartsWithDashes(const char* s, std::size_t n) {
  return n >= 3 && s[0] == '-' && s[1] == '-' && s[2] == '-';
}

// A line the data goes on with after a cut: a full line of BinHex
// characters (not all dashes), or a closing line. A line that opens with
// a colon starts another file.
bool ResumesData(const char* s, std::size_t n) {
  const bool closing = n > 1 && s[n - 1] == ':';
  if ((n != static_cast<std::size_t>(kLineWidth) && !closing) || s[0] == ':') return false;
  const std::size_t chars = closing ? n - 1 : n;
  bool dashes = true;
  for (std::size_t i = 0; i < chars; ++i) {
    if (!kIsBinHexChar[static_cast<unsigned char>(s[i])]) return false;
    dashes = dashes && s[i] == '-';
  }
  return !dashes;
}

// The byte stream of a BinHex text: the 6-bit characters of its lines turned
// into compressed bytes, expanded through the run-length layer. Reads a line
// piece at a time, and keeps a token whose bytes straddle two lines until the
// next one completes it, so memory does not depend on the input. The pieces
// read in one go are gathered and turned into bytes together.
class HqxStream {
 public:
  HqxStream(TextInput& input, const DecodeTable& table, CodecHost& host, KernelLevel level)
      : input_(input),
        table_(table),
        kernel_(table, level),
        copy_(MarkerCopyFor(level)),
        host_(host),
        steps_(DecodeStepSize(input.Length(), 66)) {}

  // Up to `n` bytes; fewer only when the text has ended or a skip stopped
  // the reading.
  std::size_t Read(uint8_t* dst, std::size_t n);
  bool Skipped() const { return skipped_; }
  // The caller will ask for at least this many bytes more (the rest of the
  // data fork and its CRC). Lines that are certainly needed for them are
  // then read before the bytes at hand run out; no line is read that would
  // not have been read anyway.
  void Expect(uint64_t bytes) { expect_ = bytes; }

 private:
  void ReadLines();
  bool NextLineIsNeeded() const;
  void ReadPiece();
  bool SkipCut(uint64_t from);
  void QuickLines();
  void Stage(const char* text, std::size_t count);
  void Unpack();
  std::size_t Expand(uint8_t* dst, std::size_t got, std::size_t n);

  TextInput& input_;
  const DecodeTable& table_;
  const SixBitKernel kernel_;
  const MarkerCopyFn copy_;
  CodecHost& host_;
  StepCounter steps_;

  bool atLineStart_ = true;
  bool firstLine_ = true;
  bool ended_ = false;  // no more text will be read
  bool skipped_ = false;
  // The length of the last whole line when it was short enough for one
  // piece: lines of that length are taken where they lie in the buffer.
  std::size_t quick_ = 0;

  // Characters read but not yet turned into bytes, the bytes they will give
  // and the 6-bit phase after them.
  char text_[kTextSize + kLineSlack];
  std::size_t textLen_ = 0;
  std::size_t staged_ = 0;
  unsigned stagePhase_ = 0;

  // 6-bit layer: characters into compressed bytes.
  unsigned phase_ = 0;
  uint8_t prev_ = 0;
  uint8_t comp_[kHeldSize + kKernelSlack];
  std::size_t compPos_ = 0;
  std::size_t compLen_ = 0;

  // Run-length layer: the run being handed out.
  uint8_t runByte_ = 0;
  uint32_t runLeft_ = 0;
  // The next token's first byte (always the byte it stands for) was handed
  // out before the token could be decided.
  bool headTaken_ = false;
  uint64_t expect_ = 0;
  // Bytes the Read under way has handed out so far: they count against
  // expect_ already, though it is brought down only when the Read returns.
  std::size_t handed_ = 0;
};

bool HqxStream::NextLineIsNeeded() const {
  const uint64_t held = compLen_ + staged_;
  return !ended_ && held + kMostPerPiece <= kHeldSize &&
         expect_ > handed_ + runLeft_ + kMostExpansion * (held - compPos_) + kMostCutToken;
}

// Plain bytes and the tokens around markers, as long as every byte that
// decides a token is at hand; anything else is left to the token reader.
// Every plain byte is copied, also the one before a marker, which may start
// a run: it is then the run's first byte.
std::size_t HqxStream::Expand(uint8_t* dst, std::size_t got, std::size_t n) {
  const uint8_t* s = comp_;
  std::size_t p = compPos_;
  const std::size_t end = compLen_;
  while (got < n && p < end) {
    const std::size_t room = std::min(end - p, n - got);
    const std::size_t k = copy_(s + p, room, dst + got);
    got += k;
    p += k;
    if (k > 0) {
      // s[p - 1] was handed out; it starts a token of its own when a marker
      // follows.
      if (p == end) {
        // What follows is not at hand yet.
        compPos_ = p - 1;
        headTaken_ = true;
        return got;
      }
      if (s[p] != kMarker) continue;  // the output is full
      if (p + 1 == end) {
        compPos_ = p - 1;
        headTaken_ = true;
        return got;
      }
      const uint8_t count = s[p + 1];
      if (count != 0) {
        p += 2;
        if (count > 1) {
          runByte_ = s[p - 3];
          runLeft_ = count - 1u;
          compPos_ = p;
          return got;
        }
        continue;
      }
      // A 0x90 0x00 after the byte: the next token is a literal marker.
      if (got == n) break;
    }
    // A token that starts with the marker.
    if (end - p < 2) break;
    if (s[p + 1] != 0) {
      dst[got++] = kMarker;
      p += 1;
      continue;
    }
    if (end - p < 3) break;
    if (s[p + 2] != kMarker) {
      dst[got++] = kMarker;
      p += 2;
      continue;
    }
    if (end - p < 4) break;
    if (s[p + 3] == 0) {
      dst[got++] = kMarker;
      p += 2;
      continue;
    }
    runByte_ = kMarker;
    runLeft_ = s[p + 3];
    compPos_ = p + 4;
    return got;
  }
  compPos_ = p;
  return got;
}

std::size_t HqxStream::Read(uint8_t* dst, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    if (runLeft_ > 0) {
      const std::size_t k = std::min<std::size_t>(runLeft_, n - got);
      std::memset(dst + got, runByte_, k);
      got += k;
      runLeft_ -= static_cast<uint32_t>(k);
      continue;
    }
    if (!headTaken_) {
      got = Expand(dst, got, n);
      if (got == n || runLeft_ > 0) continue;
    }
    if (compPos_ < compLen_) {
      RleToken t;
      if (NextRleToken(comp_, compLen_, compPos_, !ended_, t)) {
        compPos_ = t.next;
        runByte_ = t.byte;
        runLeft_ = t.count ? t.count : 1;
        if (headTaken_) {
          --runLeft_;
          headTaken_ = false;
        }
        continue;
      }
      // Deciding the token takes the next line. When only its first byte is
      // wanted (the last byte of the data CRC), hand that out and leave the
      // next line unread.
      if (got + 1 == n && !headTaken_) {
        dst[got++] = comp_[compPos_];
        headTaken_ = true;
        break;
      }
    }
    if (ended_) break;
    handed_ = got;
    ReadLines();
  }
  handed_ = 0;
  expect_ = expect_ > got ? expect_ - got : 0;
  return got;
}

// The next line, then those certainly needed, all turned into bytes behind
// the few left at hand.
void HqxStream::ReadLines() {
  if (compLen_ + kMostPerPiece > kHeldSize) {
    const std::size_t left = compLen_ - compPos_;
    std::memmove(comp_, comp_ + compPos_, left);
    compPos_ = 0;
    compLen_ = left;
  }
  do {
    ReadPiece();
    QuickLines();
  } while (NextLineIsNeeded());
  Unpack();
}

// Lines of the last length in a row, as ReadPiece would take them one by
// one, while they are certainly needed: the same steps, pumps and skip
// checks, without going back to the input for each.
void HqxStream::QuickLines() {
  const std::size_t n = quick_;
  if (n == 0 || !NextLineIsNeeded()) return;
  // Neither the bytes at hand nor those asked for change here, so the
  // look-ahead comes down to a bound on the bytes held: 85 * (held - pos)
  // + 255 + runLeft_ < expect_ - handed_, and room for one more piece.
  const uint64_t spare = expect_ - handed_ - runLeft_ - kMostCutToken;  // > 0: a line is needed
  const uint64_t most =
      std::min<uint64_t>(compPos_ + (spare - 1) / kMostExpansion, kHeldSize - kMostPerPiece);
  const std::string_view buffered = input_.Buffered();
  const char* at = buffered.data();
  const std::size_t avail = buffered.size();
  std::size_t used = 0;
  std::size_t textLen = textLen_;
  std::size_t staged = staged_;
  unsigned phase = stagePhase_;
  // A quick line is a whole line after a whole line: not the first, never
  // empty, and the next starts a line again.
  while (compLen_ + staged <= most && avail - used >= kPiece + 2 && textLen + kPiece <= kTextSize) {
    std::size_t taken = 0;
    if (StartsWithDashes(at + used, n) || !CopyLine(at + used, n, text_ + textLen, taken)) break;
    std::size_t count = n;
    bool last = false;
    if (at[used + n - 1] == ':') {
      --count;
      last = true;
    }
    used += taken;
    textLen += count;
    staged += count - (count + ((phase + 3) & 3)) / 4;
    phase = (phase + static_cast<unsigned>(count)) & 3;
    steps_.Add(host_, n);
    host_.PumpMessages();
    if (host_.SkipRequested()) {
      skipped_ = true;
      last = true;
    }
    if (last) {
      ended_ = true;
      break;
    }
  }
  input_.Consume(used);
  textLen_ = textLen;
  staged_ = staged;
  stagePhase_ = phase;
}

// One piece of a line. The first line loses a leading ":"; a line ending in
// ":" ends the text after its other characters, as do an empty line and the
// end of the input. A cut line between two pieces of the file (see SkipCut)
// is passed over, or ends the text when no piece follows it.
void HqxStream::ReadPiece() {
  if (textLen_ + kPiece > kTextSize) Unpack();
  const uint64_t lineAt = input_.Tell();
  const char* piece = nullptr;
  std::size_t len = 0;
  bool lineEnded = false;
  const std::string_view buffered = input_.Buffered();
  const char* at = buffered.data();
  std::size_t taken = 0;
  bool staged = false;
  // Where the buffer holds what the piece reading would look at, the line
  // is the same either way, and the same bytes are read from the input.
  if (quick_ != 0 && buffered.size() >= kPiece + 2 && !StartsWithDashes(at, quick_) &&
      CopyLine(at, quick_, text_ + textLen_, taken)) {
    input_.Consume(taken);
    piece = at;
    len = quick_;
    lineEnded = true;
    staged = true;
  } else if (!input_.PeekPiece(kPiece, piece, len, lineEnded)) {
    ended_ = true;
    return;
  } else {
    quick_ = lineEnded && len > 0 ? len : 0;
  }
  const bool lineStart = atLineStart_;
  atLineStart_ = lineEnded;
  if (lineStart && lineEnded && len == 0) {
    // Blank lines may stand around a cut line too.
    const uint64_t after = input_.Tell();
    if (firstLine_ || !SkipCut(after)) {
      input_.Seek(after);
      ended_ = true;
    }
    return;
  }
  if (lineStart && !firstLine_ && StartsWithDashes(piece, len) &&
      !(lineEnded && ResumesData(piece, len))) {
    if (!SkipCut(lineAt)) {
      input_.Seek(lineAt);
      ended_ = true;
    }
    return;
  }
  const char* text = piece;
  std::size_t count = len;
  if (firstLine_ && count > 0 && text[0] == ':') {
    ++text;
    --count;
  }
  firstLine_ = false;
  if (lineEnded && count > 0 && text[count - 1] == ':') {
    --count;
    ended_ = true;
  }
  if (staged) {
    // Already in place: count what is kept (the piece starts as it stands).
    textLen_ += count;
    staged_ += count - (count + ((stagePhase_ + 3) & 3)) / 4;
    stagePhase_ = (stagePhase_ + static_cast<unsigned>(count)) & 3;
  } else {
    Stage(text, count);
  }
  steps_.Add(host_, len);
  host_.PumpMessages();
  if (host_.SkipRequested()) {
    ended_ = true;
    skipped_ = true;
  }
}

// From `from`, past blank lines, a cut line and then a few lines of text,
// to the first line the data goes on with (ResumesData): a file posted in
// pieces and kept in one text has only such lines between them. False when
// no cut line comes first or no data follows within a few lines; the input
// is then anywhere after `from`. Met only where the data stops short of its
// closing colon, so a text in one piece never comes here.
bool HqxStream::SkipCut(uint64_t from) {
  const HeldFrom held(input_.Source(), from);
  input_.Seek(from);
  char line[kCutLineSize];
  bool cut = false;
  for (int i = 0; i < kMostCutLines; ++i) {
    const uint64_t at = input_.Tell();
    std::size_t len = 0;
    bool ended = false;
    if (!input_.ReadPiece(line, sizeof line, len, ended)) return false;
    const bool whole = ended;
    const char* rest = nullptr;
    std::size_t restLen = 0;
    while (!ended && input_.PeekPiece(kPiece, rest, restLen, ended)) {
    }
    while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t' || line[len - 1] == '\r'))
      --len;
    if (len == 0) continue;
    if (!cut) {
      if (!StartsWithDashes(line, len)) return false;
      cut = true;
    } else if (whole && ResumesData(line, len)) {
      input_.Seek(at);
      return true;
    }
  }
  return false;
}

// Appends characters to those staged. Each character after the first of a
// group gives one byte.
void HqxStream::Stage(const char* text, std::size_t count) {
  std::memcpy(text_ + textLen_, text, count);
  textLen_ += count;
  staged_ += count - (count + ((stagePhase_ + 3) & 3)) / 4;
  stagePhase_ = (stagePhase_ + static_cast<unsigned>(count)) & 3;
}

// Turns the staged characters into bytes behind the compressed bytes not yet
// expanded. Every character after the first of a group completes one byte,
// so a group cut by a line break gives its bytes as far as its characters
// go.
void HqxStream::Unpack() {
  uint8_t* o = comp_ + compLen_;
  const auto* c = reinterpret_cast<const uint8_t*>(text_);
  const uint8_t* end = c + textLen_;
  for (; c < end && phase_ != 0; ++c) {
    const uint8_t v = table_[*c];
    switch (phase_) {
      case 1:
        *o++ = static_cast<uint8_t>((prev_ << 2) | (v >> 4));
        break;
      case 2:
        *o++ = static_cast<uint8_t>((prev_ << 4) | (v >> 2));
        break;
      default:
        *o++ = static_cast<uint8_t>((prev_ << 6) | v);
        break;
    }
    prev_ = v;
    phase_ = (phase_ + 1) & 3;
  }
  // Whole groups by the kernel, which writes its scratch into the slack
  // behind comp_.
  const std::size_t whole = static_cast<std::size_t>(end - c) / 4 * 4;
  if (whole > 0) {
    kernel_.Decode(reinterpret_cast<const char*>(c), whole, o);
    c += whole;
    o += whole / 4 * 3;
  }
  for (; c < end; ++c) {
    const uint8_t v = table_[*c];
    if (phase_ == 1) *o++ = static_cast<uint8_t>((prev_ << 2) | (v >> 4));
    if (phase_ == 2) *o++ = static_cast<uint8_t>((prev_ << 4) | (v >> 2));
    prev_ = v;
    ++phase_;
  }
  compLen_ = static_cast<std::size_t>(o - comp_);
  textLen_ = 0;
  staged_ = 0;
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Characters of the 6-bit layer, with a line break after every 64th. The
// break is held back until another character follows, so that the closing
// colon always stands right after the last data character.
class HqxWriter {
 public:
  HqxWriter(char* text, KernelLevel level) : text_(text), encoder_(kBinHexAlphabet, level) {}

  // The bytes of `count / 3` whole groups, at most kPieceBytes; the encode
  // kernel may read kEncodeSlack bytes past them.
  void PutGroups(const uint8_t* b, std::size_t count) {
    char chars[kPieceBytes / 3 * 4 + kEncodeSlack];
    const char* end = encoder_.Encode(b, std::min(count, kPieceBytes) / 3, chars);
    PutChars(chars, static_cast<std::size_t>(end - chars));
  }
  // The last one or two bytes of the stream as two or three characters.
  void PutTail(const uint8_t* b, std::size_t count) {
    const unsigned v = (unsigned{b[0]} << 16) | (count > 1 ? unsigned{b[1]} << 8 : 0u);
    Put(v >> 18);
    Put(v >> 12);
    if (count > 1) Put(v >> 6);
  }
  void WriteTo(Output& output) {
    output.Write(text_, used_);
    used_ = 0;
  }

 private:
  // As Put for each character, a line's worth at a time.
  void PutChars(const char* c, std::size_t n) {
    while (n > 0) {
      if (breakDue_) {
        text_[used_++] = '\r';
        text_[used_++] = '\n';
        breakDue_ = false;
      }
      const auto take = std::min(n, static_cast<std::size_t>(kLineWidth - column_));
      std::memcpy(text_ + used_, c, take);
      used_ += take;
      c += take;
      n -= take;
      column_ += static_cast<int>(take);
      if (column_ == kLineWidth) {
        column_ = 0;
        breakDue_ = true;
      }
    }
  }

  void Put(unsigned value) {
    if (breakDue_) {
      text_[used_++] = '\r';
      text_[used_++] = '\n';
      breakDue_ = false;
    }
    text_[used_++] = kBinHexAlphabet[value & 63];
    if (++column_ == kLineWidth) {
      column_ = 0;
      breakDue_ = true;
    }
  }

  char* text_;
  const SixBitEncoder encoder_;
  std::size_t used_ = 0;
  int column_ = 1;  // the opening colon counts
  bool breakDue_ = false;
};

// Name length, name, version, type, creator, flags, both fork lengths and the
// CRC of all that. Returns its size.
std::size_t BuildHeader(uint8_t* h, std::string_view name, uint32_t dataLength) {
  // A long name is cut before a character, never inside a UTF-8 one.
  const std::size_t n = CharacterStart(name, std::min(name.size(), kMaxEncodeName));
  std::size_t i = 0;
  h[i++] = static_cast<uint8_t>(n);
  std::memcpy(h + i, name.data(), n);
  i += n;
  h[i++] = 0;
  std::memcpy(h + i, "Bin BRYX", 8);
  i += 8;
  h[i++] = 0;
  h[i++] = 0;
  for (int shift = 24; shift >= 0; shift -= 8) h[i++] = static_cast<uint8_t>(dataLength >> shift);
  for (int k = 0; k < 4; ++k) h[i++] = 0;
  const uint16_t crc = BinHexCrc(0, h, i);
  h[i++] = static_cast<uint8_t>(crc >> 8);
  h[i++] = static_cast<uint8_t>(crc);
  return i;
}

// The CRCs after the last block are appended as they are, never joined into
// a run; a 0x90 among them is escaped.
std::size_t AppendCrcs(uint8_t* out, uint16_t dataCrc) {
  std::size_t o = 0;
  for (uint8_t b : {static_cast<uint8_t>(dataCrc >> 8), static_cast<uint8_t>(dataCrc)}) {
    out[o++] = b;
    if (b == kMarker) out[o++] = 0;
  }
  out[o++] = 0;  // the CRC of the empty resource fork
  out[o++] = 0;
  return o;
}

// Reads the resource fork of `length` bytes and its CRC through `buffer`
// (`size` bytes), dropping them. False when the CRC does not fit or the text
// ends first; a skip request is no such end. An empty fork is not read: its
// CRC tells nothing, and some writers leave it out.
bool ResourceForkFits(HqxStream& stream, uint8_t* buffer, std::size_t size, uint32_t length,
                      CrcFn crcFn, CodecHost& host) {
  if (length == 0) return true;
  stream.Expect(uint64_t{length} + 2);
  uint16_t crc = 0;
  while (length > 0) {
    const std::size_t want = std::min<std::size_t>(size, length);
    const std::size_t k = stream.Read(buffer, want);
    crc = crcFn(crc, buffer, k);
    length -= static_cast<uint32_t>(k);
    if (k < want) break;
  }
  uint8_t stored[2];
  if (length > 0 || stream.Read(stored, 2) != 2) return host.SkipRequested();
  return crc == static_cast<uint16_t>((stored[0] << 8) | stored[1]);
}

}  // namespace

bool DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  return DecodeBinHex(input, output, table, host, BinHexTuning{});
}

bool DecodeBinHex(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host,
                  const BinHexTuning& tuning, bool* crcFailed) {
  const CrcFn dataCrc = CrcFor(tuning.crc);
  // The large buffer only for a text that fills it several times (by
  // default): a small section would pay for clearing it and gain nothing.
  const uint64_t textLeft = input.Length() > input.Tell() ? input.Length() - input.Tell() : 0;
  std::size_t size = kOutLarge;
  Buffer buffer;
  if (textLeft >= tuning.largeFrom) buffer = host.Allocate(kOutLarge);
  if (!buffer) buffer = host.AllocateShrinking(kOutSize, kOutShrink, kOutMinimum, size);
  if (!buffer) {
    host.ShowNoMemory();
    return true;
  }
  auto* out = reinterpret_cast<uint8_t*>(buffer.get());
  host.ResetProgress();
  HqxStream stream(input, table, host, tuning.level);

  // Header; a header the text ends in cannot be trusted any more than one
  // whose CRC is wrong.
  uint8_t header[kMaxName + kHeaderFixed] = {};
  std::size_t got = stream.Read(header, 1);
  const std::size_t n = header[0];
  const std::size_t headerSize = n + kHeaderFixed;
  if (got == 1) got += stream.Read(header + 1, headerSize - 1);
  if (got < headerSize && stream.Skipped()) {
    host.FillProgress();
    output.Flush();
    return true;
  }
  const uint16_t headerCrc = static_cast<uint16_t>((header[n + 20] << 8) | header[n + 21]);
  if (got < headerSize || BinHexCrc(0, header, n + 20) != headerCrc) {
    const Answer a =
        host.ShowMessage({.text = "Header CRC is invalid!\nWould you like to continue?",
                          .caption = "Header Error:",
                          .buttons = Buttons::YesNo,
                          .icon = Icon::Question,
                          .yesKeepsAll = true});
    if (a != Answer::Yes) return true;
  }

  uint16_t crc = 0;
  uint16_t storedCrc = 0;
  bool crcRead = false;
  if (!host.SkipRequested()) {
    // The announced length only bounds the loop; a length the text cannot
    // back just runs out of input.
    uint32_t remaining = BigEndian32(header + n + 12);
    stream.Expect(uint64_t{remaining} + 2);
    std::size_t used = 0;
    while (remaining > 0) {
      const std::size_t want = std::min<std::size_t>(size - used, remaining);
      const std::size_t k = stream.Read(out + used, want);
      crc = dataCrc(crc, out + used, k);
      used += k;
      remaining -= static_cast<uint32_t>(k);
      if (used == size) {
        output.Write(out, used);
        used = 0;
      }
      if (k < want) break;
    }
    if (used > 0) output.Write(out, used);
    uint8_t stored[2];
    if (remaining == 0 && stream.Read(stored, 2) == 2) {
      storedCrc = static_cast<uint16_t>((stored[0] << 8) | stored[1]);
      crcRead = true;
    }
  }
  output.Flush();
  // A data fork the text ended in is never reported as good, even when the
  // bytes that did arrive happen to have a CRC of 0 (none at all, say).
  const bool truncated = !crcRead && !host.SkipRequested();
  if (crc != storedCrc || truncated) {
    host.FillProgress();
    host.ShowMessage({"Data CRC is invalid!\nFile might not have decoded correctly.", kCaptionError,
                      Buttons::Ok, Icon::Warning});
    if (crcFailed && !truncated) *crcFailed = true;
    return !truncated;
  }
  // The resource fork is not saved, but it is read through and checked: a
  // text is whole only when both forks fit their CRCs. The data fork, whose
  // own CRC fitted, is whole either way.
  if (!host.SkipRequested() &&
      !ResourceForkFits(stream, out, size, BigEndian32(header + n + 16), dataCrc, host)) {
    host.ShowMessage(
        {"Resource CRC is invalid!\nThe resource fork, which is not saved, is damaged.",
         kCaptionError, Buttons::Ok, Icon::Warning});
  }
  host.FillProgress();
  return true;
}

void EncodeBinHex(BinaryInput& input, Output& output, std::string_view name, CodecHost& host) {
  // The header holds the data fork length in 32 bits: a larger file can't be
  // carried, and a wrapped length would silently corrupt it.
  if (input.Length() > 0xFFFFFFFFull) {
    host.ShowMessage({"File is too large for BinHex 4.0 (4 GB at most)!", kCaptionError,
                      Buttons::Ok, Icon::Error});
    return;
  }
  Buffer compBuffer = host.Allocate(kCompSize);
  Buffer workBuffer = host.Allocate(kWorkSize);
  if (!compBuffer || !workBuffer) {
    host.ShowNoMemory();
    return;
  }
  auto* comp = reinterpret_cast<uint8_t*>(compBuffer.get());
  // The work buffer holds a block's bytes until they are compressed, then
  // the block's characters.
  auto* raw = reinterpret_cast<uint8_t*>(workBuffer.get());
  HqxWriter writer(workBuffer.get(), BestKernelLevel());

  const uint64_t length = input.Length();
  StepCounter steps(static_cast<uint32_t>(length / 35));
  host.ResetProgress();
  output.Write(kIntroLine);
  output.Write(":");

  uint8_t header[kMaxEncodeName + kHeaderFixed];
  std::size_t headerSize = BuildHeader(header, name, static_cast<uint32_t>(length));

  uint16_t crc = 0;
  std::size_t left = 0;  // compressed bytes short of a group, kept for the next block
  bool last = host.SkipRequested();
  bool skipped = last;
  while (!last) {
    // The first block carries the header in front of its data bytes.
    std::memcpy(raw, header, headerSize);
    const std::size_t want = kBlock - headerSize;
    const std::size_t got = input.Read(reinterpret_cast<char*>(raw + headerSize), want);
    last = got < want;
    crc = BinHexCrc(crc, raw + headerSize, got);
    std::size_t count = left + BinHexRleCompress(raw, headerSize + got, comp + left);
    headerSize = 0;
    steps.Add(host, got);
    if (last) count += AppendCrcs(comp + count, crc);

    std::size_t done = 0;
    while (count - done >= 3) {
      const std::size_t k = std::min(kPieceBytes, (count - done) / 3 * 3);
      writer.PutGroups(comp + done, k);
      done += k;
      host.PumpMessages();
      if (host.SkipRequested()) {
        skipped = true;
        break;
      }
    }
    if (skipped) break;
    left = count - done;
    if (last && left > 0) writer.PutTail(comp + done, left);
    std::memmove(comp, comp + done, left);
    writer.WriteTo(output);
  }
  writer.WriteTo(output);
  output.Write(":\r\n\r\n");
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
