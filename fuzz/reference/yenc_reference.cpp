// SPDX-License-Identifier: MIT
// The yEnc body decoder that read every line through a copied piece, and
// the encoder that escaped a byte at a time, kept as the reference the
// vector kernels must agree with (fuzz_yenc).
#include "yenc_reference.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "codecs/crc32.h"

namespace korv {

namespace {

constexpr std::size_t kPiece = 8192;     // characters read at a time
constexpr std::size_t kOutSize = 65536;  // decoded bytes batched per write
constexpr std::size_t kInBlock = 49152;  // encoder: bytes read at a time
constexpr uint32_t kCharsPerLine = 130;  // for the step size: 128 and CR LF

// Encoded characters that are escaped wherever they stand: NUL, LF, CR, "=".
constexpr auto kCritical = [] {
  std::array<uint8_t, 256> t{};
  t[0] = t['\n'] = t['\r'] = t['='] = 1;
  return t;
}();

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

// Reads and drops the rest of a line whose first piece did not end it.
void DropRestOfLine(TextInput& input, char* scratch, bool ended) {
  std::size_t n = 0;
  while (!ended && input.ReadPiece(scratch, kPiece, n, ended)) {
  }
}

}  // namespace

YencBody DecodeYencBodyReference(TextInput& input, Output& output, CodecHost& host) {
  YencBody body;
  Buffer piece = host.Allocate(kPiece);
  Buffer batch = piece ? host.Allocate(kOutSize) : nullptr;
  if (!piece || !batch) {
    host.ShowNoMemory();
    return body;
  }
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(DecodeStepSize(input.Length(), kCharsPerLine));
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

  bool firstLine = true;
  while (!host.SkipRequested()) {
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
      if (kOutSize - held < kPiece) flush();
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

void EncodeYencReference(BinaryInput& input, Output& output, std::string_view name,
                         CodecHost& host) {
  // Two characters a byte, and a line end for every 64 bytes that all need
  // an escape.
  constexpr std::size_t kMaxText =
      (kInBlock + 1) * 2 + ((kInBlock + 1) * 2 / kYencLineLength + 2) * 2 + 16;
  Buffer inBlock = host.Allocate(kInBlock + 1);
  Buffer outBlock = inBlock ? host.Allocate(kMaxText) : nullptr;
  if (!inBlock || !outBlock) {
    host.ShowNoMemory();
    return;
  }
  host.ResetProgress();
  host.Repaint();
  StepCounter progress(static_cast<uint32_t>(input.Length() / CodecHost::kRange));

  char head[64];
  std::snprintf(head, sizeof head, "=ybegin line=%u size=%" PRIu64 " name=", kYencLineLength,
                input.Length());
  output.Write(head);
  output.Write(name);
  output.Write("\r\n");

  auto* in = reinterpret_cast<uint8_t*>(inBlock.get());
  char* text = outBlock.get();
  uint32_t crc = 0;
  uint64_t total = 0;
  uint32_t column = 0;
  // The last byte read is held back until the next read tells whether it
  // ends the input: a blank there must be escaped.
  std::size_t carried = 0;
  for (;;) {
    std::size_t got = host.SkipRequested() ? 0 : input.Read(inBlock.get() + carried, kInBlock);
    const bool last = got == 0;
    std::size_t avail = carried + got;
    std::size_t take = last ? avail : avail - 1;
    char* o = text;
    // The last byte of the input ends its line whatever the column.
    const std::size_t middleEnd = last && take > 0 ? take - 1 : take;
    for (std::size_t i = 0; i < take; ++i) {
      // Inside a line, with room for an escape, only the critical bytes
      // need one: the common case, without the tests of a line's ends.
      // Written without a branch: "=" is stored and kept only when needed.
      while (column > 0 && column + 2 < kYencLineLength && i < middleEnd) {
        const auto m = static_cast<uint8_t>(in[i++] + 42);
        const uint32_t escape = kCritical[m];
        *o = '=';
        o += escape;
        *o++ = static_cast<char>(m + (escape << 6));
        column += 1 + escape;
      }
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
    progress.Add(host, take);
    host.PumpMessages();
    if (last) break;
    in[0] = in[avail - 1];
    carried = 1;
  }

  char tail[64];
  std::snprintf(tail, sizeof tail, "=yend size=%" PRIu64 " crc32=%08" PRIx32 "\r\n", total, crc);
  output.Write(tail);
  host.FillProgress();
  output.Flush();
}

}  // namespace korv
