// SPDX-License-Identifier: MIT
#include "decode/body_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/base64.h"
#include "codecs/format_table.h"
#include "codecs/quoted_printable.h"
#include "codecs/unencoded.h"
#include "decode/binhex_posts.h"
#include "decode/mailbox.h"
#include "decode/scan_text.h"
#include "decode/split_posts.h"

namespace korv {

const BodyResult& BodyReader::Read(Output& output, const BtoaState& btoa) {
  // Set by the decoder of this section only; the yEnc end values are those
  // of the yEnc section decoded last.
  r_.endedInsideData = false;
  r_.checkFailed = false;
  r_.endedAtText = false;
  r_.btoa = btoa;
  // A decoder speaks only when the data is wrong: a check that does not
  // match, a damaged header, no memory to decode with.
  ctx_.host.ClearFault();
  CallDecoder(*ctx_.input, output);
  r_.damaged = ctx_.host.Faulted();
  return r_;
}

BodyEnd BodyReader::Ending() {
  if (RanIntoGrowth()) return BodyEnd::InputGrew;
  if (EndsInsideData()) return BodyEnd::CutOff;
  if (TextInsideData()) return BodyEnd::TextInside;
  return BodyEnd::Whole;
}

namespace {

// A Base64 line as long as mailers wrap them (60 characters and more), with
// no padding: the data goes on after it. A body's last line is shorter or
// padded unless its length happens to fill the line.
bool IsFullBase64Line(std::string_view line) {
  return line.size() >= 60 && line.back() != '=' && IsBase64DataLine(line.data(), line.size());
}

// A data line cut inside: Base64 characters that fill no whole number of
// groups of four, which an encoder never ends with (it pads the last group).
bool IsCutBase64Line(std::string_view line) {
  if (line.size() % 4 == 0) return false;
  const std::size_t whole = line.size() / 4 * 4;
  return whole >= 16 && IsBase64DataLine(line.data(), whole) &&
         line.find('=') == std::string_view::npos &&
         std::all_of(line.begin() + static_cast<std::ptrdiff_t>(whole), line.end(), [](char c) {
           return c != '\0' && std::strchr(kBase64Alphabet, c) != nullptr;
         });
}

}  // namespace

namespace {

// The end of an input after the place where a decoder stopped: the last line
// that is not blank before the end, and whether only blank lines follow the
// place. Data lines are short, so a few hundred bytes on either side hold
// them; an input with more after the place has text after it.
struct InputTail {
  std::string last;
  bool textAfter = true;
  bool lastEndsFile = false;  // the last line has no line end after it
};

// In a mailbox (`mailbox`) the next message's "From " line ends the input
// as the end of a file of its own would: a message cut short there is the
// same message cut short in a maildir.
InputTail ReadTail(TextInput& input, bool mailbox = false) {
  constexpr uint64_t kReach = 512;
  InputTail tail;
  const uint64_t at = input.Tell();
  const uint64_t size = input.Length();
  if (at > size || (size - at > kReach && !mailbox)) return tail;
  tail.textAfter = false;
  input.Seek(at > kReach ? at - kReach : 0);
  std::string line;
  for (uint64_t lineStart = input.Tell(); input.ReadLine(line, kReach); lineStart = input.Tell()) {
    if (mailbox && lineStart >= at && line.starts_with("From ")) break;
    if (Trim(line).empty()) continue;
    if (lineStart >= at) {
      tail.textAfter = true;
      if (mailbox) break;  // the rest of the mailbox is not read
    }
    tail.lastEndsFile = lineStart + line.size() == size;
    tail.last.swap(line);
  }
  input.Seek(at);
  return tail;
}

}  // namespace

bool BodyReader::RanIntoGrowth() {
  const SectionFacts& facts = FormatOf(ctx_.section.format).facts;
  const bool qp = ctx_.section.quotedPrintable;
  // These decoders tell an end before their end line themselves.
  if (!qp && facts.endsItself) return false;
  const InputTail tail = ReadTail(*ctx_.input);
  if (tail.textAfter) return false;
  const std::string_view last = Trim(tail.last);
  const bool uuxx = !qp && facts.fullLineLead != 0;
  if (uuxx && last == "end") return false;
  // A MIME part that ended at a boundary line of its message.
  if (last.size() > 2 && last.starts_with("--")) {
    std::string_view name = last.substr(2);
    if (name.ends_with("--")) name.remove_suffix(2);
    const auto& declared = ctx_.declaredBoundaries;
    if (name == ctx_.mimeBoundary || name == ctx_.section.boundary ||
        std::find(declared.begin(), declared.end(), name) != declared.end())
      return false;
  }
  return ctx_.input->Grew();
}

bool BodyReader::EndsInsideData() {
  const SectionFacts& facts = FormatOf(ctx_.section.format).facts;
  // A BinHex piece decoded without its set (joining is off) is cut off
  // when its decoder ran out of it.
  if (ctx_.section.splitPost && facts.splitPieces == SplitPieces::OneText &&
      ctx_.section.target < 0)
    return r_.endedInsideData;
  // Parts of a join end inside their data by design; missing ones are named
  // in the report at the end.
  if (ctx_.section.splitPost || !ctx_.section.id.empty() || JoinsByOffset(ctx_)) return false;
  // BinHex, btoa and yEnc know where their data ends; their decoders tell.
  if (r_.endedInsideData) return ctx_.options.Detect != DetectMode::Manual;
  // A Base64 part of a multipart body ends at a boundary; one that runs into
  // the end of the file instead was cut off when its last line is full, ends
  // inside a group of four, or has no line break after it.
  const bool base64Part = facts.base64Text && !ctx_.section.quotedPrintable &&
                          !ctx_.section.unencoded && !ctx_.mimeBoundary.empty() &&
                          ctx_.options.Detect != DetectMode::Manual;
  const bool uuxx = ctx_.foundByBegin && facts.fullLineLead != 0;
  if (!base64Part && !uuxx) return false;
  // Only blank lines may follow where the decoder stopped; the last line
  // that is not blank before that tells.
  const InputTail tail = ReadTail(*ctx_.input, InputIsMailbox(*ctx_.input));
  const std::string& last = tail.last;
  if (tail.textAfter || last.empty()) return false;
  if (base64Part) {
    const std::string_view data = Trim(last);
    // Mail files end with a line break; one that stops inside its last line
    // was cut there.
    const bool endsInLine =
        tail.lastEndsFile && !data.empty() && IsBase64DataLine(data.data(), data.size() / 4 * 4);
    return IsFullBase64Line(data) || IsCutBase64Line(data) || endsInLine;
  }
  // A full line's length character stands for 45 bytes.
  return last[0] == facts.fullLineLead;
}

bool BodyReader::TextInsideData() {
  if (!r_.endedAtText || ctx_.section.splitPost || !ctx_.section.id.empty()) return false;
  // The first line after the text that is not blank tells; a few lines of
  // text mean the data is over.
  constexpr int kMostLines = 4;
  TextInput& input = *ctx_.input;
  const uint64_t at = input.Tell();
  std::string line;
  bool dataFollows = false;
  input.ReadLine(line, 256);  // the line of text itself
  for (int i = 0; i < kMostLines && input.ReadLine(line, 256); ++i) {
    const std::string_view text = Trim(line);
    if (text.empty()) continue;
    dataFollows = IsBase64DataLine(text.data(), text.size());
    break;
  }
  input.Seek(at);
  return dataFollows;
}

void BodyReader::CallDecoder(TextInput& input, Output& output) {
  // Quoted-printable is a transfer encoding of MIME parts, not a code format.
  const bool qp = ctx_.section.quotedPrintable;
  const SectionFacts& facts = FormatOf(ctx_.section.format).facts;
  if (ctx_.section.unencoded) {
    CopyUnencoded(input, output);
    return;
  }
  if (qp || facts.base64Text) {
    // In a mailbox a part whose closing boundary is missing ends where the
    // next message starts: its headers and text are no part of this one.
    if (DecodeUpToNextMessage(input, output)) return;
  }
  if (qp) {
    // A part of a multipart body that runs into the end of the file lacks
    // its closing boundary: its last line end is that boundary's.
    DecodeQuotedPrintable(
        input, output, ctx_.section.boundary, ctx_.host,
        ctx_.section.boundary.empty() ? QpInputEnd::BodyEnd : QpInputEnd::MissingBoundary,
        ctx_.declaredBoundaries);
    return;
  }
  if (ctx_.section.splitPost && facts.splitPieces == SplitPieces::OneText) {
    DecodeBinHexPieces(input, output);
    return;
  }
  // Pieces of a split post: UU or XX, or Base64 as uuenview -b writes it.
  if (ctx_.section.splitPost && facts.splitPieces == SplitPieces::DataLines) {
    DecodeSplitPart(input, output);
    return;
  }
  if (ctx_.section.base64Begin && facts.base64Text) {
    DecodeUpToEndLine(input, output);
    return;
  }
  CallFormatDecoder(input, output);
}

// Lines read through between two looks at the run state in a loop that reads
// ahead of the decoder.
constexpr uint64_t kLinesBetweenPumps = 4096;

// Base64 opened by a "begin-base64" line ends at its "====" line, which the
// Base64 decoder alone would read past: the text after it is no data. A
// file that ends before that line was cut off.
void BodyReader::DecodeUpToEndLine(TextInput& input, Output& output) {
  const uint64_t start = input.Tell();
  const HeldFrom held(input.Source(), start);  // read twice: a pipe keeps it
  uint64_t end = input.Length();
  bool endLine = false;
  std::string line;
  // A long body is read through once before it is decoded: a stop is
  // answered on the way.
  uint64_t lines = 0;
  for (uint64_t at = start; !endLine && input.ReadLine(line, 256); at = input.Tell()) {
    endLine = Trim(line) == "====";
    if (endLine) end = at;
    if (++lines % kLinesBetweenPumps == 0) {
      ctx_.host.PumpMessages();
      if (ctx_.host.SkipRequested()) break;
    }
  }
  input.Seek(start);
  DecodeBefore(input, end, [&](TextInput& data) { CallFormatDecoder(data, output); });
  if (!endLine && !ctx_.host.SkipRequested()) r_.endedInsideData = true;
}

void BodyReader::CallFormatDecoder(TextInput& input, Output& output) {
  const FormatRow& row = FormatOf(ctx_.section.format);
  r_.yencEnd = {};
  // The scanner read the "=ybegin" line; its sizes are checked with the data.
  const YencPlace& place = ctx_.section.yenc;
  YencBegin begin;
  begin.part = place.part;
  begin.total = place.total;
  begin.size = place.size;
  begin.hasSize = place.hasSize;
  const DecodeCall call{input,
                        output,
                        *ctx_.options.tables,
                        ctx_.host,
                        ctx_.btoaVersion5,
                        &r_.yencEnd,
                        &r_.endedInsideData,
                        &r_.checkFailed,
                        &r_.btoa,
                        &r_.endedAtText,
                        &begin,
                        YencWholeFile()};
  (ctx_.options.FastDecoding ? row.decodeFast : row.decode)(call);
}

bool BodyReader::InputIsMailbox(TextInput& input) {
  if (mailboxCheckedPath_ == input.Path()) return inputIsMailbox_;
  ByteSource* file = input.Source();
  mailboxCheckedPath_ = input.Path();
  inputIsMailbox_ = file && IsMailbox(*file);
  return inputIsMailbox_;
}

bool BodyReader::DecodeUpToNextMessage(TextInput& input, Output& output) {
  const bool qp = ctx_.section.quotedPrintable;
  return DecodeUpToNextMessage(input, [&](TextInput& data) {
    if (qp) {
      // The next message's "From " line, with the empty line and
      // line end before it, ends the part: nothing of it is left.
      DecodeQuotedPrintable(data, output, ctx_.section.boundary, ctx_.host, QpInputEnd::BodyEnd,
                            ctx_.declaredBoundaries);
    } else {
      CallFormatDecoder(data, output);
    }
  });
}

bool BodyReader::DecodeUpToNextMessage(TextInput& input,
                                       const std::function<void(TextInput&)>& decode) {
  if (!InputIsMailbox(input)) return false;
  ByteSource* file = input.Source();
  if (!file) return false;
  DecodeWithin(
      input,
      std::make_unique<UpToNextMessage>(std::make_unique<BorrowedSource>(*file), input.Tell()),
      decode);
  return true;
}

// A part whose boundary never comes was cut off (a message saved or sent
// only in part); in a mailbox the next message ends it.
void BodyReader::CopyUnencoded(TextInput& input, Output& output) {
  const std::string& boundary = ctx_.section.boundary;
  bool ended = false;
  const auto copy = [&](TextInput& body) {
    ended =
        CopyUnencodedBody(body, output, boundary,
                          ctx_.section.binary ? BodyLineEnds::AsTheyStand : BodyLineEnds::LineFeed,
                          ctx_.host, ctx_.declaredBoundaries);
  };
  if (!DecodeUpToNextMessage(input, copy)) copy(input);
  if (!ended && !boundary.empty() && !ctx_.host.SkipRequested()) r_.endedInsideData = true;
}

void BodyReader::DecodeWithin(TextInput& input, std::unique_ptr<ByteSource> data,
                              const std::function<void(TextInput&)>& decode) {
  // One input, and so one buffer, serves every such section of the run. A
  // smaller buffer than the input's: whatever it reads past the place where
  // the decoder stops is read again by the input.
  constexpr std::size_t kPartBuffer = 64 * 1024;
  if (!partInput_)
    partInput_ = std::make_unique<TextInput>(std::min(ctx_.textBufferSize, kPartBuffer));
  TextInput& text = *partInput_;
  text.Attach(std::move(data));
  text.Seek(input.Tell());
  decode(text);
  input.Seek(text.Tell());
  // The bytes are the input's own: a read error there is the input's.
  if (text.ErrorCause() != FileCause::None) input.Fail(text.ErrorCause());
  text.Close();
}

// Every message/partial set that did not come together is named at the end, in
// one message: what was joined stays under its name but is not listed as
// written.
// A part of a split post has no end line of its own (only the last part
// has one): the decoder is given the data lines alone, so that a signature
// or a "END --- CUT HERE" line after them is not taken for data.
void BodyReader::DecodeSplitPart(TextInput& input, Output& output) {
  const FormatRow& row = FormatOf(ctx_.section.format);
  const HeldFrom held(input.Source(), input.Tell());  // read twice: a pipe keeps it
  DecodeBefore(input, SplitPartDataEnd(input, ctx_.section.format, ctx_.host),
               [&](TextInput& data) {
                 (ctx_.options.FastDecoding ? row.decodeFast : row.decode)(
                     {data, output, *ctx_.options.tables, ctx_.host, false});
               });
}

// The first article of a BinHex file in parts: the decoder reads the data
// lines of every piece that can be found, in part order, as one text. A
// later piece met here (joining is off, or none of those searches found
// it) can't be decoded on its own: it is cut off before its data.
void BodyReader::DecodeBinHexPieces(TextInput& input, Output& output) {
  if (ctx_.section.number != 1) {
    ctx_.host.ShowMessage({"BinHex: part " + std::to_string(ctx_.section.number) + " of " +
                               std::to_string(ctx_.section.total) +
                               " can't be decoded without the parts before it",
                           kCaptionError, Buttons::Ok, Icon::Warning});
    r_.endedInsideData = true;
    return;
  }
  if (!index_ || !input.Source()) {
    CallFormatDecoder(input, output);
    return;
  }
  std::vector<TextPiece> pieces = GatherBinHexPieces(ctx_, *index_);
  const uint64_t firstEnd = pieces.front().end;
  if (!partInput_) partInput_ = std::make_unique<TextInput>(ctx_.textBufferSize);
  TextInput& text = *partInput_;
  text.Attach(std::make_unique<PieceChain>(std::move(pieces), input.Source(), input.Path()));
  CallFormatDecoder(text, output);
  // The scan goes on after the first piece's data.
  input.Seek(firstEnd);
  if (text.ErrorCause() != FileCause::None) input.Fail(text.ErrorCause());
  text.Close();
}

void BodyReader::DecodeBefore(TextInput& input, uint64_t end,
                              const std::function<void(TextInput&)>& decode) {
  ByteSource* file = input.Source();
  if (!file) {
    decode(input);
    return;
  }
  DecodeWithin(input, std::make_unique<PrefixSource>(std::make_unique<BorrowedSource>(*file), end),
               decode);
}

bool BodyReader::YencWholeFile() const {
  // Joined by offset, in a message/partial set, or put together whatever its
  // parts (JoinAll) a section is one piece of its file; not joining makes
  // each part a file of its own, but only a file in one part is all of it.
  const JoinMode join = ctx_.options.Join;
  return ctx_.section.id.empty() && !JoinsByOffset(ctx_) &&
         (join == JoinMode::AutoJoin ||
          (join == JoinMode::NoJoin && !ctx_.section.yenc.OfSeveral()));
}

bool BodyReader::JoinsByOffset(const DecodeContext& ctx) {
  return FormatOf(ctx.section.format).facts.joinsByOffset && ctx.section.yenc.IsPart() &&
         ctx.options.Join == JoinMode::AutoJoin && ctx.section.id.empty();
}

}  // namespace korv
