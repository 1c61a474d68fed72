// SPDX-License-Identifier: MIT
#include "decode/scanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "codecs/boundary_line.h"
#include "codecs/format_table.h"
#include "decode/binhex_pieces.h"
#include "decode/detect_contents.h"
#include "decode/line_prefilter.h"
#include "decode/line_select.h"
#include "decode/mime_part_header.h"
#include "decode/safe_name.h"
#include "decode/scan_text.h"
#include "decode/section_headers.h"
#include "decode/split_posts.h"

namespace korv {
namespace {

// Skipping a header block only asks whether a line is longer than one
// character, so no more of a line than this is kept.
constexpr std::size_t kBlankProbe = 2;

bool StartsWithSectionStart(std::string_view line, const FormatRow& row) {
  return row.sectionStartExact ? line.starts_with(row.sectionStart)
                               : StartsWithNoCase(line, row.sectionStart);
}

// A line of white space only (a lone CR too) ends a header block.
bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (!IsTrimmed(c)) return false;
  return true;
}

// Blank lines before the data: empty lines and lines of one white-space
// character (a lone CR among them). A one-character line of anything else
// is data already; a Base64 body wrapped at one character starts with one.
void SkipBlankLines(TextInput& input) {
  std::string line;
  for (;;) {
    uint64_t at = input.Tell();
    if (!input.ReadLine(line, kBlankProbe)) return;
    if (line.size() > 1 || !IsBlankLine(line)) {
      input.Seek(at);
      return;
    }
  }
}

SectionKind SectionResult(bool partial) {
  return partial ? SectionKind::Multipart : SectionKind::Single;
}

void StoreName(std::string_view raw, SectionValues& found) { found.name = SafeFileName(raw); }

bool IsBoundary(std::string_view line) { return line.starts_with("--"); }

const LinePrefilter& Prefilter() {
  static const LinePrefilter filter;
  return filter;
}

// A line of a header block that its writer wrapped without the blank that
// marks a continuation ("name=\"a.zip\"" under a Content-Type line): it has
// no colon, and more header lines follow it (a few such lines may stand in
// a row). The input stays where it is.
bool IsUnindentedContinuation(TextInput& input, std::string_view line) {
  constexpr int kMostWrapped = 4;
  if (line.find(':') != std::string_view::npos || IsBlankLine(line) || IsBoundary(line) ||
      Prefilter().KeyOf(line.data(), line.size()))
    return false;
  constexpr std::size_t kLooked = 256;  // of each line after it, as ReadLine keeps them
  // Whether a line after it tells: true or false, or nothing when the
  // next one must be looked at.
  const auto tells = [](std::string_view next) -> std::optional<bool> {
    if (MimePartHeader::IsFieldLine(next) || MimePartHeader::IsContinuation(next)) return true;
    if (next.find(':') != std::string_view::npos || IsBlankLine(next) || IsBoundary(next))
      return false;
    return std::nullopt;
  };
  // The lines after it where they lie in the input's buffer, when they
  // are there whole: prose passes here after every field line it holds.
  const std::string_view rest = input.Buffered();
  std::size_t from = 0;
  for (int i = 0; i < kMostWrapped; ++i) {
    const void* lf = std::memchr(rest.data() + from, '\n', rest.size() - from);
    if (lf == nullptr) break;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
    std::size_t len = end - from;
    if (len > 0 && rest[end - 1] == '\r') --len;
    if (const std::optional<bool> r = tells(rest.substr(from, std::min(len, kLooked)))) return *r;
    from = end + 1;
    if (i + 1 == kMostWrapped) return false;
  }
  const uint64_t at = input.Tell();
  std::string next;
  bool more = false;
  for (int i = 0; i < kMostWrapped && input.ReadLine(next, kLooked); ++i) {
    if (const std::optional<bool> r = tells(next)) {
      more = *r;
      break;
    }
  }
  input.Seek(at);
  return more;
}

// Notes a boundary the message declares; a message of many bodies keeps the
// latest few.
void DeclareBoundary(DecodeContext& ctx, const std::string& boundary) {
  constexpr std::size_t kMostBoundaries = 16;
  std::vector<std::string>& all = ctx.declaredBoundaries;
  if (std::find(all.begin(), all.end(), boundary) != all.end()) return;
  if (all.size() == kMostBoundaries) all.erase(all.begin());
  all.push_back(boundary);
}

// How a header block ended: at a blank line (already read), at a line of text
// (already read), or at the end of the input.
enum class BlockEnd { BlankLine, Text, Input };

// The boundary a "--BOUNDARY" line stands for, without the blanks after it.
std::string BoundaryOf(std::string_view line) {
  std::string_view b = line.substr(2);
  while (!b.empty() && IsTrimmed(b.back())) b.remove_suffix(1);
  return std::string(b);
}

// Whether the body that starts here (after blank lines) opens with a
// "begin " line; the input stays where it is.
bool BodyOpensWithBegin(TextInput& input) {
  const uint64_t at = input.Tell();
  std::string line;
  bool begins = false;
  while (input.ReadLine(line, 16)) {
    if (IsBlankLine(line)) continue;
    begins = StartsWithSectionStart(line, FormatOf(CodeFormat::UU));
    break;
  }
  input.Seek(at);
  return begins;
}

// A piece of a file that uuenview wrote in Base64 with no begin line
// (`uuenview -b`): its part line names the file and the piece, Base64 lines
// follow. The input is left at the first of them.
bool Base64Piece(std::string_view partLine, TextInput& input, CodeFormat& fmt,
                 SectionValues& found) {
  SubjectPart sp;
  if (!ParsePartLine(partLine, sp) || !FindBase64PieceData(input)) return false;
  StoreName(sp.key, found);
  fmt = CodeFormat::MIME;
  if (sp.total > 1) {
    found.id = SplitPostId(sp);
    found.number = sp.number;
    found.total = sp.total;
    found.splitPost = true;
  }
  return true;
}

// Whether `subject` numbers a part after the first of a split post whose
// data lines start here; if so the section's join values are set from it
// and the input is left at the first data line.
bool IsLaterSplitPart(std::string_view subject, TextInput& input, CodeFormat& fmt,
                      SectionValues& found) {
  SubjectPart sp;
  if (!ParsePartSubject(subject, sp) || sp.number < 2) return false;
  if (FindBinHexPieceData(input))
    fmt = CodeFormat::BinHex;
  else if (!FindSplitPartData(input, fmt))
    return false;
  found.id = SplitPostId(sp);
  found.number = sp.number;
  found.total = sp.total;
  found.splitPost = true;
  return true;
}

// Where a header block ended: at a blank line, at a line of text (`line`,
// which starts at `lineStart`; both read already), or at the end of the input.
struct BlockEnding {
  BlockEnd end;
  std::string_view line;
  uint64_t lineStart;
};

// Whether the body that starts here opens (after blank lines) with a line
// that starts an encoded section, and that line's header parser finds one
// there: the section then stands for the part, named by `partName` when it
// is given, and the input is at its data. Otherwise nothing, and the input
// is back where it was.
std::optional<SectionKind> EncodedBody(DecodeContext& ctx, TextInput& input, CodeFormat& fmt,
                                       SectionValues& found, bool partial,
                                       std::string_view partName, std::string_view subject) {
  // Only a line's start is looked at, so that the long lines of a binary
  // body are not read here.
  constexpr std::size_t kProbe = 256;
  const uint64_t body = input.Tell();
  for (;;) {
    const uint64_t lineStart = input.Tell();
    const char* piece = nullptr;
    std::size_t n = 0;
    bool ended = false;
    if (!input.PeekPiece(kProbe, piece, n, ended)) break;
    if (ended && IsBlankLine({piece, n})) continue;
    const SectionKey* key = Prefilter().KeyOf(piece, n);
    if (!key || !key->row) break;
    input.Seek(lineStart);
    std::string line;
    input.ReadLine(line);
    const std::optional<SectionKind> r = HeaderParserOf(key->row->format)(
        {ctx, input, line, fmt, found, partial, partName, subject});
    if (r) return r;
    break;
  }
  input.Seek(body);
  return std::nullopt;
}

// The name the data fork after the header part of a multipart/appledouble
// body gives itself: the one in the header block after the next line of
// `boundary`. The input stays where it is.
std::optional<std::string> DataForkName(TextInput& input, const std::string& boundary) {
  const uint64_t at = input.Tell();
  std::string line;
  bool fork = false;
  while (input.ReadLine(line, 1024)) {
    if (!IsBoundaryLine(line.data(), line.size(), boundary)) continue;
    fork = !line.starts_with("--" + boundary + "--");  // not the closing line
    break;
  }
  std::optional<std::string> name;
  if (fork) {
    MimePartHeader header;
    while (input.ReadLine(line)) {
      if (MimePartHeader::IsContinuation(line)) {
        header.AddContinuation(line);
      } else if (MimePartHeader::IsFieldLine(line)) {
        header.AddField(line);
      } else {
        break;
      }
    }
    header.EndField();
    name = header.Name();
  }
  input.Seek(at);
  return name;
}

// The name a part goes by, not yet made safe. Inside a multipart/appledouble
// body the data fork names the file: the header part before it
// (application/applefile) takes the data fork's name, whatever name it
// carries itself, and a data fork without a name takes the header part's,
// or the name of the body around both.
std::optional<std::string> PartName(DecodeContext& ctx, const MimePartHeader& part,
                                    bool appleDouble, TextInput& input) {
  std::optional<std::string> own = part.Name();
  if (!appleDouble) return own;
  if (part.Type() == "application/applefile") {
    if (own) ctx.appleDoubleName = *own;
    if (std::optional<std::string> fork = DataForkName(input, ctx.appleDoubleBoundary)) return fork;
  }
  if (own) return own;
  if (!ctx.appleDoubleName.empty()) return ctx.appleDoubleName;
  return std::nullopt;
}

// A Mac mailer sends a file's Finder data and resource fork in a part of
// their own beside it (application/applefile). That part becomes "._NAME",
// the AppleDouble file a Mac keeps on other file systems, so that the file
// itself keeps its name.
void StorePartName(const std::string& name, const MimePartHeader& part, SectionValues& found) {
  // A value that is no usable name still marks the part as named, so that
  // its data is not passed over; the user names it later.
  StoreName(name, found);
  found.appleSingle = part.Type() == "application/applesingle";
  found.tnef = part.Type() == "application/ms-tnef";
  if (part.Type() == "application/applefile" && !found.name.empty())
    found.name = SafeFileName("._" + found.name);
}

// A part sent without an encoding (7bit, 8bit, binary or none said) is an
// attachment when it has a name or is marked as one; any other is the
// message's own text. The attachment's body is its bytes as they stand, up
// to its boundary, unless it opens with an encoded section (a BinHex file
// as Eudora sends it): that section is then found as the scan finds any,
// and a type that says what the body is lets the part's name win over the
// one inside the data.
SectionKind UnencodedPart(DecodeContext& ctx, const MimePartHeader& part, CodeFormat& fmt,
                          SectionValues& found, const BlockEnding& at, const std::string& boundary,
                          bool appleDouble, std::string_view subject, TextInput& input) {
  std::optional<std::string> name = PartName(ctx, part, appleDouble, input);
  if (!name && !part.IsMarkedAttachment() && !appleDouble) return SectionKind::None;
  if (at.end == BlockEnd::Text) input.Seek(at.lineStart);
  const std::string partName = name && part.IsBinHexType() ? SafeFileName(*name) : std::string();
  if (std::optional<SectionKind> r = EncodedBody(ctx, input, fmt, found, false, partName, subject))
    return *r;
  if (name) {
    StorePartName(*name, part, found);
  } else {
    found.name = GeneratedName(part.Type());
    found.nameGenerated = true;
    found.appleSingle = part.Type() == "application/applesingle";
    found.tnef = part.Type() == "application/ms-tnef";
  }
  found.unencoded = true;
  found.binary = part.IsBinaryBody();
  found.boundary = boundary;
  fmt = CodeFormat::MIME;
  return SectionKind::Single;
}

// What a finished header block says. A message/partial part above number 1
// is returned at once; a Base64, quoted-printable or UU part that has a name,
// or is an attachment without one, is a section, and so is an unencoded part
// that is an attachment (UnencodedPart); anything else passes, and its name
// with it. A multipart's own body holds its parts: what stands before the
// first and after the last is no attachment, whatever encoding its header
// gives. `boundary` is the one on the line before the block. The input is
// left at the section's data, or, for nothing found, where the block ended.
SectionKind EndOfPartHeader(DecodeContext& ctx, const MimePartHeader& part, CodeFormat& fmt,
                            SectionValues& found, bool& partialFound, const BlockEnding& at,
                            const std::string& boundary, std::string& uuPartName,
                            std::string& subject, TextInput& input) {
  const BlockEnd end = at.end;
  // The data starts after the blank lines that end the block, or at the
  // line of text that ended it.
  auto atData = [&] {
    if (end == BlockEnd::BlankLine) SkipBlankLines(input);
    if (end == BlockEnd::Text) input.Seek(at.lineStart);
  };
  // The parts of a multipart body end at its boundary.
  if (std::string inner = part.Boundary(); !inner.empty()) {
    DeclareBoundary(ctx, inner);
    ctx.mimeBoundary = std::move(inner);
  }
  // A message/partial header decides which part this is; a Subject's
  // numbers ("name (2/3)", as mpack writes them beside that header) join
  // only posts that carry no such header.
  if (!partialFound) {
    std::string id;
    uint32_t number = 0;
    uint32_t total = 0;
    if (part.PartialParams(id, number, total)) {
      partialFound = true;
      found.id = id;
      found.number = number;
      if (total) found.total = total;
      if (number > 1) {
        if (!part.Subject().empty()) subject = part.Subject();
        atData();
        return SectionKind::Multipart;
      }
    }
  }
  if (!part.Subject().empty()) {
    subject = part.Subject();
    // A later part of a split post: data lines right after the header.
    if (!partialFound && end == BlockEnd::BlankLine && IsLaterSplitPart(subject, input, fmt, found))
      return SectionKind::Multipart;
  }
  if (part.Type().starts_with("multipart/")) {
    if (part.Type() == "multipart/appledouble") {
      ctx.appleDoubleBoundary = part.Boundary();
      ctx.appleDoubleName = part.Name().value_or(std::string());
    }
    return SectionKind::None;
  }
  const std::string& partBoundary = boundary.empty() ? ctx.mimeBoundary : boundary;
  // A part of a multipart/appledouble body: its data fork is a file
  // whatever its type.
  const bool appleDouble =
      !ctx.appleDoubleBoundary.empty() && partBoundary == ctx.appleDoubleBoundary;
  const bool qp = part.IsQuotedPrintable();
  const bool uu = part.IsUuencode();
  // Parts of a message in parts keep to the encodings a set's later parts
  // can be read with.
  if (!partialFound && !part.IsContainer() && part.IsUnencoded())
    return UnencodedPart(ctx, part, fmt, found, at, partBoundary, appleDouble, subject, input);
  if (!part.IsBase64() && !qp && !uu) return SectionKind::None;
  // A UU body with its own begin line is found by that line, which knows
  // whether it is UU or XX.
  if (uu && (end == BlockEnd::Text ? StartsWithSectionStart(at.line, FormatOf(CodeFormat::UU))
                                   : BodyOpensWithBegin(input))) {
    if (std::optional<std::string> name = part.Name()) uuPartName = *name;
    return SectionKind::None;
  }
  if (std::optional<std::string> name = PartName(ctx, part, appleDouble, input)) {
    StorePartName(*name, part, found);
  } else if (part.IsUnnamedAttachment() || appleDouble) {
    found.name = GeneratedName(part.Type());
    found.nameGenerated = true;
    found.appleSingle = part.Type() == "application/applesingle";
    found.tnef = part.Type() == "application/ms-tnef";
  } else {
    return SectionKind::None;  // a text body is the message, not an attachment
  }
  if (qp) {
    // Blank lines at the start of a text are part of it.
    if (end == BlockEnd::Text) input.Seek(at.lineStart);
    found.quotedPrintable = true;
    found.boundary = partBoundary;
    fmt = CodeFormat::MIME;
    return SectionResult(partialFound);
  }
  fmt = uu ? CodeFormat::UU : CodeFormat::MIME;
  if (!uu) found.md5 = part.ContentMd5();
  atData();
  return SectionResult(partialFound);
}

// ASCII only, like the keywords.
void ToUpper(const std::string& line, std::string& upper) {
  upper.assign(line);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
}

uint32_t NumberAt(const std::string& line, std::size_t pos) {
  return static_cast<uint32_t>(std::strtoul(line.c_str() + pos, nullptr, 10));
}

void ShowNoHeader(DecodeContext& ctx) {
  ++ctx.outcome.noAttachment;
  // Among several inputs (a mail folder) one without any section is common
  // (a message with no attachment): a note, not an error that asks.
  if (!ctx.options.ClipboardSource && ctx.options.Files && ctx.options.Files->size() > 1) {
    ctx.ui.Notice("no attachment in " + ctx.inputDirectory + ctx.inputTitle);
    return;
  }
  // The clipboard's text is read from a temporary copy whose name would
  // mean nothing to the user.
  if (ctx.options.ClipboardSource) {
    ctx.host.ShowMessage(
        {"The clipboard holds no encoded data.", kCaptionError, Buttons::Ok, Icon::Error});
    return;
  }
  Message m{"Unable to find file header info:\n" + ctx.inputTitle +
                "\nPlease refer to help file for troubleshooting this type of problem!",
            kCaptionError, Buttons::OkCancel, Icon::Error};
  if (ctx.host.ShowMessage(m) == Answer::Cancel) ctx.run.RequestAbort();
}

// The user picks the first data line, the format and the name.
SectionKind ManualSelection(DecodeContext& ctx) {
  if (ctx.options.Join == JoinMode::JoinAll && ctx.joins.joinCount > 0 &&
      !ctx.joins.targets.empty())
    ctx.section.name = ctx.joins.targets.front().OutputPath;
  // Without a way to pick, or when the user picks nothing, the file is passed over.
  if (!ctx.lineSelect) {
    ++ctx.outcome.skipped;
    return SectionKind::None;
  }
  LineSelectModel model(*ctx.input, ctx.ui, ctx.section.name, ctx.section.format, ctx.options.Join,
                        ctx.joins.joinCount, ctx.lineSelection, ctx.continueAll);
  if (!ctx.lineSelect->Run(model)) {
    ++ctx.outcome.skipped;
    return SectionKind::None;
  }
  ctx.section.name = model.Name();
  ctx.section.format = model.Format();
  // The user's format reads the line picked, not what the scan found the
  // part to be.
  SectionValues& s = ctx.section;
  s.quotedPrintable = s.unencoded = s.binary = s.base64Begin = false;
  s.boundary.clear();
  s.md5.clear();
  ctx.lineSelection = model.LineSelection();
  ctx.continueAll = model.ContinueAll();
  return SectionKind::Single;
}

}  // namespace

SectionKind ScanHeader(DecodeContext& ctx, TextInput& input, CodeFormat& fmt,
                       SectionValues& found) {
  bool partialFound = false;
  // The header block being read, if any: a part's name and encoding count
  // only within the block of that part.
  bool inBlock = false;
  MimePartHeader part;
  std::string line;
  // The boundary on the line before the current one, and the one before
  // the header block being read.
  std::string lastBoundary;
  std::string blockBoundary;
  std::string uuPartName;  // the name of the x-uuencode part whose begin line is next
  std::string subject;     // of the message being read
  const LinePrefilter& filter = Prefilter();
  LinePrefilter::PassState passState;
  for (;;) {
    if (ctx.host.SkipRequested()) return SectionKind::None;
    // Outside a header block most lines are text that holds nothing: pass
    // over them where they lie, a buffer at a time.
    if (!inBlock) {
      const uint64_t before = input.Tell();
      const bool more = filter.PassOver(input, ctx.host, passState);
      // A line passed over is no boundary: it leaves none for the line after it.
      if (input.Tell() != before) lastBoundary.clear();
      if (more) continue;
    }
    if (ctx.host.SkipRequested()) return SectionKind::None;  // pressed while lines were passed over
    const uint64_t lineStart = input.Tell();
    if (!input.ReadLine(line)) {
      if (!inBlock) return SectionKind::None;
      part.EndField();
      return EndOfPartHeader(ctx, part, fmt, found, partialFound, {BlockEnd::Input, {}, lineStart},
                             blockBoundary, uuPartName, subject, input);
    }
    std::string boundaryBefore = std::move(lastBoundary);
    lastBoundary.clear();
    if (IsBoundary(line)) lastBoundary = BoundaryOf(line);

    if (inBlock) {
      if (MimePartHeader::IsContinuation(line)) {
        part.AddContinuation(line);
        ctx.host.PumpMessages();
        continue;
      }
      if (IsUnindentedContinuation(input, line)) {
        part.AddContinuation(" ");  // the blank its writer left out
        part.AddContinuation(line);
        ctx.host.PumpMessages();
        continue;
      }
      if (MimePartHeader::IsFieldLine(line)) {
        part.AddField(line);
        ctx.host.PumpMessages();
        continue;
      }
      part.EndField();
      inBlock = false;
      // A boundary right after a header ends the part before it had a body.
      if (!IsBoundary(line)) {
        const bool blank = IsBlankLine(line);
        const BlockEnding at{blank ? BlockEnd::BlankLine : BlockEnd::Text, line, lineStart};
        SectionKind r = EndOfPartHeader(ctx, part, fmt, found, partialFound, at, blockBoundary,
                                        uuPartName, subject, input);
        if (r != SectionKind::None) return r;
        if (blank) {
          ctx.host.PumpMessages();
          continue;
        }
      }
    }

    const SectionKey* key = filter.KeyOf(line.data(), line.size());
    if (key && key->row) {
      const std::string partName = SafeFileName(uuPartName);
      const std::optional<SectionKind> r = HeaderParserOf(key->row->format)(
          {ctx, input, line, fmt, found, partialFound, partName, subject});
      if (r) return *r;
      continue;
    }

    // The part line of a numbered piece stands for the Subject of an
    // article: a later piece's data follows it, the first piece's begin line
    // takes it as its part number.
    if (key && key->text == kPartLineKey) {
      if (PartLineSubject(line, subject) && !partialFound &&
          IsLaterSplitPart(subject, input, fmt, found))
        return SectionKind::Multipart;
      if (!partialFound && Base64Piece(line, input, fmt, found))
        return found.splitPost ? SectionKind::Multipart : SectionKind::Single;
      ctx.host.PumpMessages();
      continue;
    }
    // A mailbox's "From " line starts the next message: what the last one
    // said about its parts ends here.
    if (key) {
      subject.clear();
      uuPartName.clear();
      ctx.mimeBoundary.clear();
      ctx.declaredBoundaries.clear();
      ctx.appleDoubleBoundary.clear();
      ctx.appleDoubleName.clear();
      ctx.host.PumpMessages();
      continue;
    }
    // Any field line outside a header block opens one: the header of a
    // message, of a part after its boundary, or of a message inside a part.
    if (!IsBoundary(line) && MimePartHeader::IsFieldLine(line)) {
      part.Clear();
      part.AddField(line);
      inBlock = true;
      blockBoundary = std::move(boundaryBefore);
      if (!blockBoundary.empty()) ctx.mimeBoundary = blockBoundary;
      uuPartName.clear();
    }
    ctx.host.PumpMessages();
  }
}

bool ReadPartialParams(TextInput& input, std::string& line, SectionValues& found) {
  bool idFound = false;
  bool numberFound = false;
  bool totalFound = false;
  std::string upper;
  auto complete = [&] { return idFound && numberFound && (found.number > 1 || totalFound); };

  for (;;) {
    ToUpper(line, upper);
    std::size_t p;
    if (!idFound && (p = upper.find("ID=")) != std::string::npos) {
      // A quoted id ends before its closing quote; an unquoted one (a MIME
      // token) at the next ";" or blank, so that "number=" after it stays out.
      std::string_view id = std::string_view(line).substr(p + 3);
      if (!id.empty() && id.front() == '"') {
        id.remove_prefix(1);
        id = id.substr(0, id.find('"'));
      } else {
        id = id.substr(0, id.find_first_of("; \t"));
      }
      found.id.assign(id);
      idFound = true;
    }
    if (!numberFound && (p = upper.find("NUMBER=")) != std::string::npos) {
      found.number = NumberAt(line, p + 7);
      numberFound = true;
    }
    if (!totalFound && (p = upper.find("TOTAL=")) != std::string::npos) {
      found.total = NumberAt(line, p + 6);
      totalFound = true;
    }
    if (complete()) return true;
    if (!input.ReadLine(line)) return false;
  }
}

void SkipPartHeader(TextInput& input) {
  std::string line;
  // The rest of the header block, up to its blank line (a lone CR counts).
  while (input.ReadLine(line, kBlankProbe)) {
    if (line.size() <= 1) break;
  }
  SkipBlankLines(input);
}

SectionKind FindNextSection(DecodeContext& ctx) {
  TextInput& input = *ctx.input;
  CodeFormat fmt = ctx.section.format;
  ctx.btoaVersion5 = false;
  ++ctx.scanCount;
  ctx.host.SetStatus("Scanning File Header: " + ctx.inputTitle);
  ctx.host.SetBar(0);

  const uint64_t start = input.Tell();
  const bool manual = ctx.options.Detect == DetectMode::Manual;
  SectionKind r = ScanHeader(ctx, input, fmt, ctx.section);
  ctx.foundByBegin = r != SectionKind::None && !manual && FormatOf(fmt).facts.fullLineLead != 0;
  if (r != SectionKind::None) {
    switch (ctx.options.Detect) {
      case DetectMode::ByHeader:
        ctx.section.format = fmt;
        return r;
      case DetectMode::ByContents:
        if (!ctx.host.SkipRequested()) {
          ctx.section.format = fmt;
          // A body sent as it is has no characters to tell.
          if (ctx.section.unencoded) return r;
          // Data that may hold any byte tells nothing: its keyword line says all.
          const DataLooks& looks = FormatOf(fmt).data;
          if (!looks.dataChar) return r;
          // An alphabet that overlaps every other cannot outweigh the
          // header, nor be outweighed by it: such a section keeps its format.
          CodeFormat seen = fmt;
          if (DetectFromContents(ctx, input, seen) && !FormatOf(seen).data.overlapsAll &&
              !looks.overlapsAll)
            ctx.section.format = seen;
          return r;
        }
        break;
      case DetectMode::Manual:
        if (ctx.scanCount == 1) {
          input.Seek(0);
          return ManualSelection(ctx);
        }
        break;
    }
  }

  // Nothing usable was found.
  if (ctx.host.SkipRequested()) return SectionKind::None;
  input.Seek(start);
  if (ctx.scanCount != 1) return SectionKind::None;
  if (manual) return ManualSelection(ctx);
  // A file that could not be read is reported as such by the operation, not
  // as one without a header.
  if (input.ErrorCause() != FileCause::None) return SectionKind::None;
  ShowNoHeader(ctx);
  return SectionKind::None;
}

}  // namespace korv
