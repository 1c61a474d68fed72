// SPDX-License-Identifier: MIT
#include "codecs/yenc.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_X86_YENC 1
#endif

namespace korv {

namespace {

constexpr std::size_t kPiece = 8192;  // characters read at a time
// Decoded bytes batched per write, and the encoder's bytes read at a time:
// large enough that reads and writes of files skip the inputs' and the
// output's own buffers (and a copy each).
constexpr std::size_t kOutSize = 320 * 1024;
constexpr std::size_t kSlack = 32;  // scratch a vector kernel may write past its bytes
constexpr std::size_t kInBlock = 256 * 1024;
constexpr uint32_t kCharsPerLine = 130;  // for the step size: 128 and CR LF

// Encoded characters that are escaped wherever they stand: NUL, LF, CR, "=".
constexpr auto kCritical = [] {
  std::array<uint8_t, 256> t{};
  t[0] = t['\n'] = t['\r'] = t['='] = 1;
  return t;
}();

// The text after " key=" (or after the keyword itself, for the first one).
bool FindValue(std::string_view line, std::string_view key, std::string_view& value) {
  std::size_t at = 0;
  while ((at = line.find(key, at)) != std::string_view::npos) {
    std::size_t eq = at + key.size();
    bool starts = at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t');
    if (starts && eq < line.size() && line[eq] == '=') {
      value = line.substr(eq + 1);
      return true;
    }
    at = eq;
  }
  return false;
}

bool Decimal(std::string_view line, std::string_view key, uint64_t& out) {
  std::string_view v;
  if (!FindValue(line, key, v)) return false;
  uint64_t n = 0;
  std::size_t k = 0;
  for (; k < v.size() && v[k] >= '0' && v[k] <= '9'; ++k) {
    if (n > (UINT64_MAX - 9) / 10) return false;
    n = n * 10 + static_cast<uint64_t>(v[k] - '0');
  }
  if (k == 0) return false;
  out = n;
  return true;
}

bool Decimal32(std::string_view line, std::string_view key, uint32_t& out) {
  uint64_t n = 0;
  if (!Decimal(line, key, n) || n > UINT32_MAX) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

bool Hex32(std::string_view line, std::string_view key, uint32_t& out) {
  std::string_view v;
  if (!FindValue(line, key, v)) return false;
  uint32_t n = 0;
  std::size_t k = 0;
  for (; k < v.size() && k < 8; ++k) {
    char c = v[k];
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      break;
    n = n << 4 | d;
  }
  if (k == 0) return false;
  out = n;
  return true;
}

// Decodes data characters into `out`; `escaped` carries an "=" that ended
// the previous piece of the same line. Most pieces hold no CR (a lone CR is
// all that can reach here): the runs between escapes are then plain
// subtractions, which the compiler vectorises.
std::size_t DecodeChars(const char* text, std::size_t n, uint8_t* out, bool& escaped) {
  uint8_t* o = out;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  if (std::memchr(text, '\r', n) == nullptr) {
    std::size_t i = 0;
    if (escaped && n > 0) {
      *o++ = static_cast<uint8_t>(t[0] - 106);  // 42 + 64
      escaped = false;
      i = 1;
    }
    while (i < n) {
      const void* eq = std::memchr(t + i, '=', n - i);
      const std::size_t end =
          eq ? static_cast<std::size_t>(static_cast<const uint8_t*>(eq) - t) : n;
      for (std::size_t k = i; k < end; ++k) *o++ = static_cast<uint8_t>(t[k] - 42);
      if (end == n) break;
      if (end + 1 == n) {
        escaped = true;  // the escaped character is in the next piece
        break;
      }
      *o++ = static_cast<uint8_t>(t[end + 1] - 106);
      i = end + 2;
    }
    return static_cast<std::size_t>(o - out);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t c = t[i];
    if (c == '\r' || c == '\n') continue;
    if (escaped) {
      *o++ = static_cast<uint8_t>(c - 106);
      escaped = false;
    } else if (c == '=') {
      escaped = true;
    } else {
      *o++ = static_cast<uint8_t>(c - 42);
    }
  }
  return static_cast<std::size_t>(o - out);
}

// The line kernels: one whole data line (its line end removed) into bytes,
// with up to kSlack bytes of scratch written after them. The vector ones
// turn a run of plain characters into bytes a register at a time and stop
// only at an "=" or a lone CR, which the scalar step below takes.
using LineKernel = std::size_t (*)(const uint8_t* text, std::size_t n, uint8_t* out);

std::size_t DecodeLineScalar(const uint8_t* text, std::size_t n, uint8_t* out) {
  bool escaped = false;
  return DecodeChars(reinterpret_cast<const char*>(text), n, out, escaped);
}

// The "=" or CR at text[i]: a CR is dropped; "=" takes the next character
// that is not a CR, 64 more off (none when the line ends first). Returns
// where the plain characters go on.
inline std::size_t TakeSpecial(const uint8_t* text, std::size_t n, std::size_t i, uint8_t*& o) {
  if (text[i] == '\r') return i + 1;
  ++i;
  while (i < n && text[i] == '\r') ++i;
  if (i < n) *o++ = static_cast<uint8_t>(text[i++] - 106);
  return i;
}

#ifdef KORV_X86_YENC

// The last characters of a line, fewer than a register holds, are copied to
// `tail` so that no load reads past the line.
__attribute__((target("sse2"))) std::size_t DecodeLineSse2(const uint8_t* text, std::size_t n,
                                                           uint8_t* out) {
  const __m128i eq = _mm_set1_epi8('=');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i offset = _mm_set1_epi8(42);
  alignas(16) uint8_t tail[16] = {};
  uint8_t* o = out;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t left = n - i;
    const uint8_t* from = text + i;
    if (left < 16) from = static_cast<const uint8_t*>(std::memcpy(tail, from, left));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    auto special = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, eq), _mm_cmpeq_epi8(c, cr))));
    if (left < 16) special &= (1u << left) - 1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_sub_epi8(c, offset));
    if (special == 0) {
      const std::size_t k = std::min<std::size_t>(left, 16);
      i += k;
      o += k;
      continue;
    }
    const auto k = static_cast<std::size_t>(__builtin_ctz(special));
    o += k;
    i = TakeSpecial(text, n, i + k, o);
  }
  return static_cast<std::size_t>(o - out);
}

__attribute__((target("avx2"))) std::size_t DecodeLineAvx2(const uint8_t* text, std::size_t n,
                                                           uint8_t* out) {
  const __m256i eq = _mm256_set1_epi8('=');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i offset = _mm256_set1_epi8(42);
  alignas(32) uint8_t tail[32] = {};
  uint8_t* o = out;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t left = n - i;
    const uint8_t* from = text + i;
    if (left < 32) from = static_cast<const uint8_t*>(std::memcpy(tail, from, left));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    auto special = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(c, eq), _mm256_cmpeq_epi8(c, cr))));
    if (left < 32) special &= (1u << left) - 1;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_sub_epi8(c, offset));
    if (special == 0) {
      const std::size_t k = std::min<std::size_t>(left, 32);
      i += k;
      o += k;
      continue;
    }
    const auto k = static_cast<std::size_t>(__builtin_ctz(special));
    o += k;
    i = TakeSpecial(text, n, i + k, o);
  }
  return static_cast<std::size_t>(o - out);
}

#endif

LineKernel LineKernelFor(KernelLevel level) {
#ifdef KORV_X86_YENC
  level = std::min(level, CpuKernelLevel());  // never a kernel this CPU cannot run
  if (level == KernelLevel::Avx2) return DecodeLineAvx2;
  if (level >= KernelLevel::Sse2) return DecodeLineSse2;
#endif
  (void)level;
  return DecodeLineScalar;
}

// Reads and drops the rest of a line whose first piece did not end it.
void DropRestOfLine(TextInput& input, char* scratch, bool ended) {
  std::size_t n = 0;
  while (!ended && input.ReadPiece(scratch, kPiece, n, ended)) {
  }
}

}  // namespace

bool ParseYencBegin(std::string_view line, YencBegin& out) {
  if (!line.starts_with("=ybegin ")) return false;
  std::string_view name;
  if (!FindValue(line, "name", name)) return false;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  // The name is the last keyword: the numbers are read only before it.
  std::string_view head = line.substr(0, line.size() - name.size());
  YencBegin b;
  b.name.assign(name);
  Decimal32(head, "part", b.part);
  Decimal32(head, "total", b.total);
  Decimal32(head, "line", b.line);
  b.hasSize = Decimal(head, "size", b.size);
  out = std::move(b);
  return true;
}

bool ParseYencPart(std::string_view line, YencPart& out) {
  if (!line.starts_with("=ypart ")) return false;
  YencPart p;
  if (!Decimal(line, "begin", p.begin) || !Decimal(line, "end", p.end)) return false;
  out = p;
  return true;
}

bool ParseYencEnd(std::string_view line, YencEnd& out) {
  if (!line.starts_with("=yend")) return false;
  if (line.size() > 5 && line[5] != ' ' && line[5] != '\t') return false;
  YencEnd e;
  e.hasSize = Decimal(line, "size", e.size);
  Decimal32(line, "part", e.part);
  e.hasPcrc32 = Hex32(line, "pcrc32", e.pcrc32);
  e.hasCrc32 = Hex32(line, "crc32", e.crc32);
  out = e;
  return true;
}

YencBody DecodeYencBody(TextInput& input, Output& output, CodecHost& host, KernelLevel level) {
  YencBody body;
  Buffer piece = host.Allocate(kPiece);
  // A small input needs no more than its own size of batch.
  const auto batchSize =
      static_cast<std::size_t>(std::clamp<uint64_t>(input.Length(), 2 * kPiece, kOutSize));
  Buffer batch = piece ? host.Allocate(batchSize + kSlack) : nullptr;
  if (!piece || !batch) {
    host.ShowNoMemory();
    return body;
  }
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
  const LineKernel kernel = LineKernelFor(level);
  char* text = piece.get();
  auto* out = reinterpret_cast<uint8_t*>(batch.get());
  std::size_t held = 0;
  auto flush = [&] {
    if (held == 0) return;
    output.Write(out, held);
    body.crc = Crc32(body.crc, out, held);
    body.bytes += held;
    held = 0;
  };

  // Whole data lines where they lie in the input's buffer, each by the line
  // kernel. A line that may be a keyword line ("=y"), one too long for a
  // piece and a last line without a line end are left to the piecewise
  // reading below; so is everything once a skip is asked for.
  bool firstLine = true;
  auto dataLine = [&](const char* line, std::size_t n) {
    if (n >= kPiece || (n >= 2 && line[0] == '=' && line[1] == 'y') || host.SkipRequested())
      return false;
    firstLine = false;
    if (n >= 2 && line[0] == '.' && line[1] == '.') {
      ++line;
      --n;
    }
    if (batchSize - held < n) flush();
    held += kernel(reinterpret_cast<const uint8_t*>(line), n, out + held);
    progress.Add(host, n);
    host.PumpMessages();
    return true;
  };

  while (!host.SkipRequested()) {
    if (input.SkipLines(dataLine)) continue;
    if (host.SkipRequested()) break;
    const uint64_t lineStart = input.Tell();
    std::size_t n = 0;
    bool ended = false;
    if (!input.ReadPiece(text, kPiece, n, ended)) break;
    std::string_view first(text, n);
    if (first.starts_with("=y")) {
      if (ParseYencEnd(first, body.end)) {
        body.endFound = true;
        DropRestOfLine(input, text, ended);
        break;
      }
      if (first.starts_with("=ybegin ")) {
        input.Seek(lineStart);  // the next section starts here
        break;
      }
      if (firstLine && first.starts_with("=ypart ")) {
        body.partFound = ParseYencPart(first, body.part);
        DropRestOfLine(input, text, ended);
        firstLine = false;
        continue;
      }
    }
    firstLine = false;
    const char* data = text;
    if (n >= 2 && text[0] == '.' && text[1] == '.') {
      ++data;
      --n;
    }
    bool escaped = false;
    uint64_t chars = n;
    for (;;) {
      if (batchSize - held < kPiece) flush();
      held += DecodeChars(data, n, out + held, escaped);
      if (ended || !input.ReadPiece(text, kPiece, n, ended)) break;
      data = text;
      chars += n;
    }
    progress.Add(host, chars);
    host.PumpMessages();
  }
  flush();
  host.FillProgress();
  output.Flush();
  return body;
}

namespace {

// "yEnc part 2 of 5" for a part, "yEnc" for a single-part file.
std::string PartLabel(const YencBegin& begin, const YencBody& body) {
  uint32_t part = begin.part ? begin.part : body.end.part;
  if (part == 0) return "yEnc";
  std::string label = "yEnc part " + std::to_string(part);
  if (begin.total) label += " of " + std::to_string(begin.total);
  return label;
}

void Warn(CodecHost& host, const std::string& what) {
  host.ShowMessage({what + "\nFile might not have decoded correctly.", kCaptionError, Buttons::Ok,
                    Icon::Warning});
}

}  // namespace

YencBody DecodeYenc(TextInput& input, Output& output, CodecHost& host, KernelLevel level,
                    const YencBegin* known, bool wholeFile) {
  YencBegin begin;
  const uint64_t at = input.Tell();
  std::string line;
  if (!input.ReadLine(line, 4096) || !ParseYencBegin(line, begin)) {
    input.Seek(at);
    if (known) begin = *known;
  }
  YencBody body = DecodeYencBody(input, output, host, level);
  if (host.SkipRequested()) return body;  // cut short on purpose: nothing to check
  const std::string label = PartLabel(begin, body);
  if (!body.endFound) {
    Warn(host, label + ": the data ends without its =yend line!");
    return body;
  }
  // Lines that name a part make it one, unless it is written as a file of
  // its own: then the =ybegin size and the CRC-32 are the whole file's.
  const bool multi = !wholeFile && (begin.part != 0 || body.partFound || body.end.part != 0);
  // Every size the keyword lines give must be the bytes': the =yend line's,
  // a part's range, and for a file in one piece the =ybegin line's too. The
  // first that differs is said.
  uint64_t want = 0;
  bool differs = false;
  auto expect = [&](bool given, uint64_t size) {
    if (given && !differs && size != body.bytes) {
      differs = true;
      want = size;
    }
  };
  expect(body.end.hasSize, body.end.size);
  expect(body.partFound && body.part.end >= body.part.begin && (multi || body.part.begin == 1),
         body.part.end - body.part.begin + 1);
  expect(!multi && begin.hasSize, begin.size);
  if (differs) {
    Warn(host, label + ": size is invalid (" + std::to_string(body.bytes) + " bytes, expected " +
                   std::to_string(want) + ")!");
    body.damaged = true;
  }
  // A part carries its own CRC; the whole file's CRC on the last part can only
  // be checked against the joined file.
  const bool hasCrc = multi ? body.end.hasPcrc32 : (body.end.hasCrc32 || body.end.hasPcrc32);
  const uint32_t crc = multi || !body.end.hasCrc32 ? body.end.pcrc32 : body.end.crc32;
  if (hasCrc && crc != body.crc) {
    Warn(host, label + ": CRC32 is invalid!");
    body.damaged = true;
  }
  return body;
}

namespace {

// Middle runs of the encoder: bytes in[i, end) from a column inside a line
// (1 .. kYencLineLength - 3, where an escape still leaves the last two
// columns), in which only the critical bytes need an escape. Each stops at
// column kYencLineLength - 2 or at `end`, and returns where it stopped.
// The vector ones may read kSlack bytes past `end` and write kSlack bytes
// of scratch past the text.
using MiddleRun = std::size_t (*)(const uint8_t* in, std::size_t i, std::size_t end, char*& out,
                                  uint32_t& column);

constexpr uint32_t kMiddleEnd = kYencLineLength - 2;

// Written without a branch: "=" is stored and kept only when needed.
std::size_t MiddleRunScalar(const uint8_t* in, std::size_t i, std::size_t end, char*& out,
                            uint32_t& column) {
  char* o = out;
  while (column < kMiddleEnd && i < end) {
    const auto m = static_cast<uint8_t>(in[i++] + 42);
    const uint32_t escape = kCritical[m];
    *o = '=';
    o += escape;
    *o++ = static_cast<char>(m + (escape << 6));
    column += 1 + escape;
  }
  out = o;
  return i;
}

#ifdef KORV_X86_YENC

// A register of bytes plus 42 is stored as it stands; the text goes on up to
// the first critical character (escaped here) or the end of the run.
__attribute__((target("sse2"))) std::size_t MiddleRunSse2(const uint8_t* in, std::size_t i,
                                                          std::size_t end, char*& out,
                                                          uint32_t& column) {
  const __m128i offset = _mm_set1_epi8(42);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i eq = _mm_set1_epi8('=');
  char* o = out;
  while (column < kMiddleEnd && i < end) {
    const std::size_t room = std::min<std::size_t>(kMiddleEnd - column, end - i);
    const __m128i c =
        _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), offset);
    const __m128i critical =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_setzero_si128()), _mm_cmpeq_epi8(c, lf)),
                     _mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, eq)));
    auto stop = static_cast<uint32_t>(_mm_movemask_epi8(critical));
    if (room < 16) stop |= 1u << room;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), c);
    if (stop == 0) {
      o += 16;
      i += 16;
      column += 16;
      continue;
    }
    const auto k = static_cast<uint32_t>(__builtin_ctz(stop));
    o += k;
    i += k;
    column += k;
    if (k == room) break;
    o[0] = '=';
    o[1] = static_cast<char>(in[i++] + 42 + 64);
    o += 2;
    column += 2;
  }
  out = o;
  return i;
}

__attribute__((target("avx2"))) std::size_t MiddleRunAvx2(const uint8_t* in, std::size_t i,
                                                          std::size_t end, char*& out,
                                                          uint32_t& column) {
  const __m256i offset = _mm256_set1_epi8(42);
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i eq = _mm256_set1_epi8('=');
  char* o = out;
  while (column < kMiddleEnd && i < end) {
    const std::size_t room = std::min<std::size_t>(kMiddleEnd - column, end - i);
    const __m256i c =
        _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), offset);
    const __m256i critical = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_setzero_si256()), _mm256_cmpeq_epi8(c, lf)),
        _mm256_or_si256(_mm256_cmpeq_epi8(c, cr), _mm256_cmpeq_epi8(c, eq)));
    auto stop = static_cast<uint32_t>(_mm256_movemask_epi8(critical));
    if (room < 32) stop |= 1u << room;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), c);
    if (stop == 0) {
      o += 32;
      i += 32;
      column += 32;
      continue;
    }
    const auto k = static_cast<uint32_t>(__builtin_ctz(stop));
    o += k;
    i += k;
    column += k;
    if (k == room) break;
    o[0] = '=';
    o[1] = static_cast<char>(in[i++] + 42 + 64);
    o += 2;
    column += 2;
  }
  out = o;
  return i;
}

#endif

// One whole line from its first column, the input going on past its end:
// the first byte by the rules of a line's start, the middle by `middleRun`,
// the last one or two bytes by the rules of its end.
inline std::size_t EncodeLine(const uint8_t* in, std::size_t i, std::size_t end, char*& out,
                              MiddleRun middleRun) {
  char* o = out;
  auto c = static_cast<uint8_t>(in[i++] + 42);
  uint32_t column = 1;
  if (kCritical[c] || c == ' ' || c == '\t' || c == '.') {
    *o++ = '=';
    c = static_cast<uint8_t>(c + 64);
    column = 2;
  }
  *o++ = static_cast<char>(c);
  i = middleRun(in, i, end, o, column);  // stops at column 126 or 127
  if (column == kMiddleEnd) {
    c = static_cast<uint8_t>(in[i++] + 42);
    if (kCritical[c]) {
      *o++ = '=';
      c = static_cast<uint8_t>(c + 64);
      ++column;
    }
    *o++ = static_cast<char>(c);
    ++column;
  }
  if (column == kYencLineLength - 1) {
    c = static_cast<uint8_t>(in[i++] + 42);
    if (kCritical[c] || c == ' ' || c == '\t') {
      *o++ = '=';
      c = static_cast<uint8_t>(c + 64);
    }
    *o++ = static_cast<char>(c);
  }
  *o++ = '\r';
  *o++ = '\n';
  out = o;
  return i;
}

MiddleRun MiddleRunFor(KernelLevel level) {
#ifdef KORV_X86_YENC
  level = std::min(level, CpuKernelLevel());
  if (level == KernelLevel::Avx2) return MiddleRunAvx2;
  if (level >= KernelLevel::Sse2) return MiddleRunSse2;
#endif
  (void)level;
  return MiddleRunScalar;
}

}  // namespace

void EncodeYenc(BinaryInput& input, Output& output, std::string_view name, CodecHost& host,
                KernelLevel level) {
  // A small input needs no more than its own size of block.
  const auto block = static_cast<std::size_t>(std::clamp<uint64_t>(input.Length(), 1, kInBlock));
  // A block's bytes (and the one held back) make at most two characters
  // each; every line but the first ends after 128 of them, and the input's
  // end can add one more line end.
  const std::size_t maxChars = 2 * (block + 1);
  const std::size_t maxText = maxChars + 2 * (maxChars / kYencLineLength + 2) + 16;
  // Reads land at an aligned place (the kernel copies to it faster); the
  // byte held back from the read before sits just ahead of it.
  constexpr std::size_t kLead = 64;
  Buffer inBlock = host.Allocate(kLead + block + kSlack);
  Buffer outBlock = inBlock ? host.Allocate(maxText + kSlack) : nullptr;
  if (!inBlock || !outBlock) {
    host.ShowNoMemory();
    return;
  }
  // The vector runs look at bytes past the block's end (and ignore them):
  // they are defined from the start.
  std::memset(inBlock.get(), 0, kLead + block + kSlack);
  const MiddleRun middleRun = MiddleRunFor(level);
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(static_cast<uint32_t>(input.Length() / CodecHost::kRange));

  char head[64];
  std::snprintf(head, sizeof head, "=ybegin line=%u size=%" PRIu64 " name=", kYencLineLength,
                input.Length());
  output.Write(head);
  output.Write(name);
  output.Write("\r\n");

  auto* const readAt = reinterpret_cast<uint8_t*>(inBlock.get()) + kLead;
  char* text = outBlock.get();
  uint32_t crc = 0;
  uint64_t total = 0;
  uint32_t column = 0;
  // The last byte read is held back until the next read tells whether it
  // ends the input: a blank there must be escaped.
  std::size_t carried = 0;
  for (;;) {
    std::size_t got = host.SkipRequested() ? 0 : input.Read(reinterpret_cast<char*>(readAt), block);
    const uint8_t* in = readAt - carried;
    const bool last = got == 0;
    std::size_t avail = carried + got;
    std::size_t take = last ? avail : avail - 1;
    char* o = text;
    // The last byte of the input ends its line whatever the column.
    const std::size_t middleEnd = last && take > 0 ? take - 1 : take;
    for (std::size_t i = 0; i < take; ++i) {
      // Whole lines while the input goes on past them: the common case.
      while (column == 0 && i + kYencLineLength <= middleEnd)
        i = EncodeLine(in, i, middleEnd, o, middleRun);
      // Inside a line, with room for an escape, only the critical bytes
      // need one.
      if (column > 0 && column < kMiddleEnd && i < middleEnd)
        i = middleRun(in, i, middleEnd, o, column);
      if (i >= take) break;
      auto c = static_cast<uint8_t>(in[i] + 42);
      bool lineEnd = column + 1 >= kYencLineLength || (last && i + 1 == take);
      bool critical = c == 0 || c == '\n' || c == '\r' || c == '=';
      bool blank = c == ' ' || c == '\t';
      if (critical || (blank && (column == 0 || lineEnd)) || (c == '.' && column == 0)) {
        *o++ = '=';
        c = static_cast<uint8_t>(c + 64);
        ++column;
      }
      *o++ = static_cast<char>(c);
      if (++column >= kYencLineLength) {
        *o++ = '\r';
        *o++ = '\n';
        column = 0;
      }
    }
    crc = Crc32(crc, in, take);
    total += take;
    if (column != 0 && last) {
      *o++ = '\r';
      *o++ = '\n';
    }
    output.Write(text, static_cast<std::size_t>(o - text));
    // The bar steps as the bytes go, whatever the block size: a block can
    // be worth several steps of a small input.
    for (uint64_t left = take; left > 0;) {
      const uint64_t room = progress.Room();
      const uint64_t part = room == 0 ? left : std::min(left, room);
      progress.Add(host, part);
      left -= part;
    }
    host.PumpMessages();
    if (last) break;
    readAt[-1] = in[avail - 1];
    carried = 1;
  }

  char tail[64];
  std::snprintf(tail, sizeof tail, "=yend size=%" PRIu64 " crc32=%08" PRIx32 "\r\n", total, crc);
  output.Write(tail);
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
