// SPDX-License-Identifier: MIT
#include "decode/tnef.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "decode/mime_charset.h"
#include "decode/safe_name.h"

namespace korv {
namespace {

// Walks a TNEF stream attribute by attribute and fills a message record, handing over each
// attachment when the next one starts or the walk ends. ReadTnef drives the walk: it checks an
// attribute's length and sum, then stores the value itself or passes a property list to
// ReadProperties, which calls back into TakeMessageProperty or TakeAttachmentProperty. Names and
// other short strings are decoded on the spot, while bodies and attachment data are kept as ranges
// for CopyTnefText and CopyTnefRange. Those ranges are offsets into the same source, so it must
// stay readable and unchanged until they are copied. Order counts: a code page applies only to
// 8-bit strings decoded after it.
constexpr std::size_t kStringLimit = 4096;  // a longer name or subject is passed over
constexpr std::size_t kBlock = 64 * 1024;

// An attribute of another level is still stepped over and summed, but its value is not used.
enum Level : uint8_t { kLevelMessage = 1, kLevelAttachment = 2 };

// Attribute ids, without the type in their upper half.
enum AttributeId : uint16_t {
  kAttSubject = 0x8004,
  kAttDateSent = 0x8005,
  kAttBody = 0x800C,
  kAttAttachData = 0x800F,
  kAttAttachTitle = 0x8010,
  kAttAttachModifyDate = 0x8013,
  kAttAttachTransportName = 0x9001,
  kAttAttachRendData = 0x9002,
  kAttMsgProps = 0x9003,
  kAttAttachment = 0x9005,
  kAttOemCodepage = 0x9007,
};

// MAPI property ids and types.
enum PropertyId : uint16_t {
  kPrSubject = 0x0037,
  kPrClientSubmitTime = 0x0039,
  kPrSenderName = 0x0C1A,
  kPrBody = 0x1000,
  kPrRtfCompressed = 0x1009,
  kPrHtml = 0x1013,
  kPrDisplayName = 0x3001,
  kPrLastModificationTime = 0x3008,
  kPrAttachDataObj = 0x3701,
  kPrAttachFilename = 0x3704,
  kPrAttachLongFilename = 0x3707,
  kPrAttachMimeTag = 0x370E,
};

enum PropertyType : uint16_t {
  kPtString8 = 0x001E,
  kPtUnicode = 0x001F,
  kPtBinary = 0x0102,
  kPtObject = 0x000D,
  kPtSysTime = 0x0040,
  // A flag added to a base type: 0x101F is a list of kPtUnicode values. ReadProperties masks it
  // off before looking up the size.
  kMultiValued = 0x1000,
};

// The interface an embedded message is stored as: {00020307-0000-0000-C000-000000000046}.
constexpr unsigned char kIidMessage[16] = {0x07, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would not
// fit a signed int.
uint32_t Le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// A short read counts as a failure, so a true result means that the whole buffer is filled.
bool ReadExactly(ByteSource& source, uint64_t at, void* dst, std::size_t n) {
  return ReadFull(source, at, static_cast<char*>(dst), n) == static_cast<long>(n);
}

// The size a fixed-size property value takes in the stream (each value is
// padded to four bytes); 0 for a type of variable size or one not known.
unsigned FixedSize(uint16_t type) {
  switch (type) {
    case 0x0002:  // 16-bit integer
    case 0x0003:  // 32-bit integer
    case 0x0004:  // float
    case 0x000A:  // error code
    case 0x000B:  // boolean
      return 4;
    case 0x0005:  // double
    case 0x0006:  // currency
    case 0x0007:  // application time
    case 0x0014:  // 64-bit integer
    case kPtSysTime:
      return 8;
    case 0x0048:  // GUID
      return 16;
    default:
      // ReadProperties takes 0 as the sign to try VariableSize next; a type that neither knows
      // ends the list.
      return 0;
  }
}

bool VariableSize(uint16_t type) {
  return type == kPtString8 || type == kPtUnicode || type == kPtBinary || type == kPtObject;
}

std::string LowerAscii(std::string s) {
  // Bytes of 0x80 and above fall outside the range, so UTF-8 names keep their other letters as
  // they are.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. In 64 bits a declared size of
// 0xFFFFFFFF becomes 0x100000000 and does not wrap to 0.
uint64_t Padded(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of one. For 1970-01-01 the year
  // becomes 1969, with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// A date attribute: year, month, day, hour, minute, second, weekday.
std::optional<int64_t> AttributeDate(const unsigned char* p) {
  // Reads twelve bytes, so the caller must have at least that many; the weekday after them is left
  // alone.
  const unsigned year = Le16(p), month = Le16(p + 2), day = Le16(p + 4);
  const unsigned hour = Le16(p + 6), minute = Le16(p + 8), second = Le16(p + 10);
  // The month must be checked before DaysFromCivil, whose day-of-year formula holds for 1 to 12
  // only. A second of 60 is let through as a leap second and counts into the next minute.
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 60)
    return std::nullopt;
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// A FILETIME: 100-nanosecond steps since 1601.
std::optional<int64_t> FileTime(const unsigned char* p) {
  const uint64_t ticks = Le32(p) | (uint64_t{Le32(p + 4)} << 32);
  constexpr int64_t kFrom1601 = 11644473600;
  // The division comes first, so even the largest tick count fits a signed value.
  // 116444736000000000 ticks give 11644473600 seconds, which is 0 here; earlier times come out
  // negative.
  const int64_t seconds = static_cast<int64_t>(ticks / 10000000) - kFrom1601;
  // Zero ticks mean that no time was set, not a date in 1601.
  if (ticks == 0 || seconds > int64_t{253402300799}) return std::nullopt;  // 9999-12-31
  return seconds;
}

// Reads a stream from the front, each read inside its end.
class Cursor {
 public:
  // `at` must not lie beyond `end`, or Left() would wrap to a huge number. Get and Skip keep this
  // true by comparing with Left() before they move.
  Cursor(ByteSource& source, uint64_t at, uint64_t end) : source_(source), at_(at), end_(end) {}
  uint64_t At() const { return at_; }
  uint64_t Left() const { return end_ - at_; }
  // The position moves only once the bytes have been read; after a failure it is where it was.
  bool Get(void* dst, std::size_t n) {
    if (n > Left() || !ReadExactly(source_, at_, dst, n)) return false;
    at_ += n;
    return true;
  }
  bool U16(uint16_t& v) {
    unsigned char b[2];
    if (!Get(b, 2)) return false;
    v = Le16(b);
    return true;
  }
  bool U32(uint32_t& v) {
    unsigned char b[4];
    if (!Get(b, 4)) return false;
    v = Le32(b);
    return true;
  }
  // Nothing is read here, so success shows only that the bytes lie inside the end, not that the
  // source can deliver them.
  bool Skip(uint64_t n) {
    if (n > Left()) return false;
    at_ += n;
    return true;
  }

 private:
  ByteSource& source_;
  uint64_t at_;
  uint64_t end_;
};

// The 16-bit sum of the bytes of `range`; nullopt when they can't be read.
std::optional<uint16_t> Checksum(ByteSource& source, TnefRange range) {
  std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  uint32_t sum = 0;
  while (range.length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(range.length, kBlock));
    if (!ReadExactly(source, range.offset, block.get(), n)) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) sum += block[i];
    // Cutting the sum once a block is enough: 65535 plus 65536 bytes of 255 is 16777215, far below
    // the limit of 32 bits.
    sum &= 0xFFFF;
    range.offset += n;
    range.length -= n;
  }
  return static_cast<uint16_t>(sum);
}

// A short string value as UTF-8 (8-bit text in `charset`, or UTF-16LE), cut
// at its first NUL; empty when it is too long to be a name.
std::string ReadString(ByteSource& source, TnefRange range, bool utf16,
                       const std::string& charset) {
  // The length is checked before the read because the buffer has a fixed size.
  if (range.length == 0 || range.length > kStringLimit) return std::string();
  std::array<char, kStringLimit> raw{};
  const std::size_t n = static_cast<std::size_t>(range.length);
  if (!ReadExactly(source, range.offset, raw.data(), n)) return std::string();
  std::size_t len = 0;
  // UTF-16 is searched in pairs, as one zero byte is half of any ASCII letter: 41 00 42 00 00 00
  // stops at 4. An odd last byte is left out.
  if (utf16) {
    while (len + 1 < n && (raw[len] != 0 || raw[len + 1] != 0)) len += 2;
  } else {
    len = static_cast<std::size_t>(std::find(raw.data(), raw.data() + n, '\0') - raw.data());
  }
  std::string out;
  AppendAsUtf8(utf16 ? "UTF-16LE" : charset, std::string_view(raw.data(), len), out);
  return out;
}

// One property value handed to a property list's reader: its type and id,
// and where its bytes are (for an object, after its interface id).
struct Property {
  uint16_t type = 0;
  uint16_t id = 0;
  TnefRange value;
  bool messageObject = false;  // an object stored as a message
};

// Walks a property list (a count, then each property's tag, name and
// values); `take` gets every single-valued property with an id below the
// named ones. False when the list runs beyond `range` or holds a type of
// unknown size, so that what follows can't be found.
bool ReadProperties(ByteSource& source, TnefRange range,
                    const std::function<void(const Property&)>& take) {
  // The cursor ends with this attribute, so a wrong size in the list can't lead into the next
  // attribute.
  Cursor c(source, range.offset, range.offset + range.length);
  uint32_t count = 0;
  if (!c.U32(count)) return false;
  // The count needs no limit of its own: each round uses up at least the four tag bytes, so a
  // false count soon meets the end of the range. Properties already given to `take` stay taken
  // when a later one fails.
  for (uint32_t i = 0; i < count; ++i) {
    Property p;
    if (!c.U16(p.type) || !c.U16(p.id)) return false;
    if (p.id >= 0x8000) {
      // A named property: a GUID, then a number or a name.
      uint32_t kind = 0, named = 0;
      if (!c.Skip(16) || !c.U32(kind) || !c.U32(named)) return false;
      // With a kind of 0, `named` is the number itself and nothing follows; otherwise it is the
      // byte length of a name, padded to four.
      if (kind != 0 && !c.Skip(Padded(named))) return false;
    }
    const bool multi = (p.type & kMultiValued) != 0;
    const uint16_t base = p.type & ~kMultiValued;
    if (const unsigned size = FixedSize(base)) {
      uint32_t values = 1;
      if (multi && !c.U32(values)) return false;
      p.value = {c.At(), size};
      // Multiplied in 64 bits, so a huge count fails the check instead of wrapping to a small
      // skip. `take` runs only after this has shown that the value lies inside the range.
      if (!c.Skip(uint64_t{values} * size)) return false;
      // Named properties and lists of values are walked only to find where the next property
      // starts.
      if (!multi && p.id < 0x8000) take(p);
      continue;
    }
    if (!VariableSize(base)) return false;
    uint32_t values = 0;
    // Types of variable size carry a count even when they are single-valued. With a count of 0
    // `take` is not called; with more, it gets the first value.
    if (!c.U32(values)) return false;
    for (uint32_t v = 0; v < values; ++v) {
      uint32_t size = 0;
      if (!c.U32(size)) return false;
      Property one = p;
      one.value = {c.At(), size};
      // An object too short to hold an interface id takes the other branch and is handed over
      // whole.
      if (base == kPtObject && size >= 16) {
        unsigned char iid[16];
        if (!c.Get(iid, sizeof iid)) return false;
        one.messageObject = std::memcmp(iid, kIidMessage, sizeof iid) == 0;
        one.value = {c.At(), size - 16u};
        // The padding belongs to the full size, of which 16 bytes are already read: for a size of
        // 50 the value is 34 bytes long, and 52 - 16 = 36 are skipped.
        if (!c.Skip(Padded(size) - 16)) return false;
      } else if (!c.Skip(Padded(size))) {
        return false;
      }
      if (!multi && v == 0 && p.id < 0x8000) take(one);
    }
  }
  return true;
}

bool IsString(uint16_t type) { return type == kPtString8 || type == kPtUnicode; }

std::optional<int64_t> ReadFileTime(ByteSource& source, const Property& p) {
  unsigned char raw[8];
  // The type is tested first, as only a time value is sure to have eight bytes at its offset.
  if (p.type != kPtSysTime || !ReadExactly(source, p.value.offset, raw, sizeof raw))
    return std::nullopt;
  return FileTime(raw);
}

void TakeAttachmentProperty(ByteSource& source, const Property& p, const std::string& charset,
                            TnefAttachment& a) {
  // Called only after the type test in each case, so a property of the wrong type neither reads
  // the source nor clears a name already found.
  auto text = [&] { return ReadString(source, p.value, p.type == kPtUnicode, charset); };
  switch (p.id) {
    case kPrAttachLongFilename:
      if (IsString(p.type)) a.longName = text();
      break;
    case kPrAttachFilename:
      if (IsString(p.type)) a.fileName = text();
      break;
    case kPrDisplayName:
      if (IsString(p.type)) a.displayName = text();
      break;
    case kPrAttachMimeTag:
      if (IsString(p.type)) a.mimeTag = text();
      break;
    case kPrLastModificationTime:
      // A time that can't be used leaves the field unset, which lets ReadTnef fall back to the
      // date attribute.
      if (std::optional<int64_t> t = ReadFileTime(source, p)) a.modified = t;
      break;
    case kPrAttachDataObj:
      // The data attribute, where there is one, holds the same bytes.
      if (p.type == kPtObject && p.messageObject) {
        // A message object replaces data found earlier, and `embedded` keeps a later data
        // attribute from replacing it in turn, so the result is the same in either order.
        a.data = p.value;
        a.embedded = true;
      } else if (!a.data && (p.type == kPtBinary || p.type == kPtObject)) {
        // Other data only fills a gap here; a data attribute that comes later still replaces it.
        a.data = p.value;
      }
      break;
    default:
      break;
  }
}

void TakeMessageProperty(ByteSource& source, const Property& p, TnefMessage& m) {
  // Notes where the body is without reading it. A binary HTML body gets utf16 false and so counts
  // as 8-bit text.
  auto body = [&] { return TnefBody{p.value, p.type == kPtUnicode}; };
  switch (p.id) {
    // Overwrites a subject from the plain attribute, while ReadTnef lets that attribute fill an
    // empty subject only. The property thus wins whichever comes first; the body text follows the
    // same rule.
    case kPrSubject:
      if (IsString(p.type))
        m.subject = ReadString(source, p.value, p.type == kPtUnicode, m.charset);
      break;
    case kPrSenderName:
      if (IsString(p.type)) m.sender = ReadString(source, p.value, p.type == kPtUnicode, m.charset);
      break;
    case kPrClientSubmitTime:
      if (std::optional<int64_t> t = ReadFileTime(source, p)) m.sent = t;
      break;
    case kPrBody:
      if (IsString(p.type)) m.text = body();
      break;
    case kPrHtml:
      if (IsString(p.type) || p.type == kPtBinary) m.html = body();
      break;
    case kPrRtfCompressed:
      if (p.type == kPtBinary) m.rtf = p.value;
      break;
    default:
      break;
  }
}

}  // namespace

const std::string& TnefAttachment::Name() const {
  for (const std::string* name : {&longName, &title, &fileName, &displayName})
    if (!name->empty()) return *name;
  // Reached only when all four names are empty, so this is an empty string. The result refers into
  // the attachment and must not outlive it.
  return longName;
}

bool IsTnefName(const std::string& name) {
  const std::string lower = LowerAscii(name);
  return lower == "winmail.dat" || lower == "win.dat";
}

bool TnefMailAttachment(const TnefAttachment& a) {
  // An embedded message is a TNEF stream rather than Internet mail text, so it is ruled out before
  // the type and the name are looked at.
  return !a.embedded && (LowerAscii(a.mimeTag) == "message/rfc822" ||
                         LowerAscii(SafeFileName(a.Name())).ends_with(".eml"));
}

std::string TnefSaveName(const TnefAttachment& a) {
  std::string name;
  for (const std::string* candidate : {&a.longName, &a.title, &a.fileName, &a.displayName}) {
    // Cleaning comes before the test for empty, so a name of which nothing usable is left gives
    // way to the next candidate. Name() differs: it returns the first name that is not empty,
    // uncleaned.
    name = SafeFileName(*candidate);
    if (!name.empty()) break;
  }
  const bool message = a.embedded || TnefMailAttachment(a);
  if (name.empty()) name = message ? "message" : "attachment-" + std::to_string(a.number);
  // The longer name is cleaned again, as the ending was added after the first pass. "report"
  // becomes "report.eml", while "note.EML" keeps its ending.
  if (message && !LowerAscii(name).ends_with(".eml")) name = SafeFileName(name + ".eml");
  return name;
}

bool StartsTnef(ByteSource& source, uint64_t at) {
  unsigned char magic[4];
  return ReadExactly(source, at, magic, sizeof magic) && Le32(magic) == kTnefSignature;
}

bool ReadTnef(ByteSource& source, TnefRange stream, TnefMessage& message, const TnefVisit& visit,
              std::string& why) {
  // Clears what an earlier walk left in the record and puts the charset back to its default.
  message = TnefMessage{};
  const uint64_t size = source.Size();
  // The stream is cut to what the source holds: with a size of 100, offset 40 and length 500 end
  // at 100. The inner min keeps the subtraction from wrapping when the offset lies past the
  // source, where the stream comes out empty.
  const uint64_t end =
      stream.offset + std::min(stream.length, size - std::min(size, stream.offset));
  // The six bytes are the signature and a 16-bit key. Requiring them also keeps the cursor from
  // starting beyond its end.
  if (!StartsTnef(source, stream.offset) || end - stream.offset < 6) {
    why = "The data is no TNEF file.";
    return false;
  }
  Cursor c(source, stream.offset + 6, end);  // past the signature and key
  std::optional<TnefAttachment> current;
  bool going = true;
  // The count rises before the visit, and the next attachment's number is taken from it. Once
  // `visit` has returned false, `going` keeps it from being called again.
  auto finish = [&] {
    if (!current) return;
    ++message.attachments;
    if (going && !visit(*current)) going = false;
    current.reset();
  };
  // Later faults don't replace the first text, but each one marks the attachment open at that
  // moment.
  auto damage = [&](const char* text) {
    if (message.damage.empty()) message.damage = text;
    if (current) current->damaged = true;
  };
  while (going && c.Left() > 0) {
    unsigned char head[9];
    if (!c.Get(head, sizeof head)) {
      damage("The TNEF data is cut short.");
      break;
    }
    const uint8_t level = head[0];
    // The header is a level byte, a 16-bit id, a 16-bit type and a 32-bit length. The type in
    // bytes 3 and 4 is not looked at.
    const uint16_t id = Le16(head + 1);
    const uint32_t length = Le32(head + 5);
    const TnefRange data{c.At(), length};
    // Rendering data opens a new attachment even while one is open. Any other attachment attribute
    // opens one only when none is, so `current` is set whenever the switch below uses it.
    if (level == kLevelAttachment && (id == kAttAttachRendData || !current)) {
      finish();
      current.emplace();
      current->number = message.attachments + 1;
    }
    // The two bytes are the sum after the data. Added in 64 bits, a length of 0xFFFFFFFF can't
    // wrap to 1 and pass.
    if (uint64_t{length} + 2 > c.Left()) {
      // What is there is kept, but no more is read: nothing after it can
      // be found.
      if (current && id == kAttAttachData && level == kLevelAttachment)
        current->data = TnefRange{data.offset, std::min<uint64_t>(length, c.Left())};
      // With a length of 10 and 11 bytes left, the data is whole and only its sum is cut, so the
      // second text is used; with 9 left, it is the first.
      damage(length > c.Left() ? "A TNEF attribute is longer than the data."
                               : "The TNEF data is cut short.");
      break;
    }
    unsigned char sum[2];
    if (!c.Skip(length) || !c.Get(sum, sizeof sum)) {
      damage("The TNEF data could not be read.");
      break;
    }
    const std::optional<uint16_t> actual = Checksum(source, data);
    if (!actual) {
      damage("The TNEF data could not be read.");
      break;
    }
    // A wrong sum is noted, but the value is still used and the walk goes on, since the length has
    // already shown where the next attribute starts.
    if (*actual != Le16(sum)) damage("A TNEF checksum does not fit its data.");
    unsigned char small[14] = {};
    // The length is tested first, so that no more is read than the buffer holds. The buffer is big
    // enough for a date of seven 16-bit fields.
    const bool haveSmall =
        length <= sizeof small && ReadExactly(source, data.offset, small, length);
    if (level == kLevelAttachment) {
      TnefAttachment& a = *current;
      switch (id) {
        case kAttAttachData:
          if (!a.embedded) a.data = data;
          break;
        case kAttAttachTitle:
          a.title = ReadString(source, data, false, message.charset);
          break;
        case kAttAttachModifyDate:
          if (haveSmall && length >= 12 && !a.modified) a.modified = AttributeDate(small);
          break;
        case kAttAttachment: {
          // The time from the attribute is set aside and the field emptied, so that after the list
          // a set field can only have come from a property.
          std::optional<int64_t> attributeTime = a.modified;
          a.modified.reset();
          if (!ReadProperties(source, data, [&](const Property& p) {
                TakeAttachmentProperty(source, p, message.charset, a);
              }))
            damage("A TNEF property list runs beyond its attribute.");
          // A property the list gives wins over the attribute.
          if (!a.modified) a.modified = attributeTime;
          break;
        }
        default:
          break;
      }
    } else if (level == kLevelMessage) {
      switch (id) {
        case kAttOemCodepage:
          if (haveSmall && length >= 4) {
            const uint32_t page = Le32(small);
            // Page 932 gives "CP932", while 65001 and 1252 get their usual charset names. Strings
            // already decoded are not converted again.
            message.charset = page == 65001 ? "UTF-8" : "CP" + std::to_string(page);
            if (page == 1252) message.charset = "windows-1252";
          }
          break;
        case kAttSubject:
          if (message.subject.empty())
            message.subject = ReadString(source, data, false, message.charset);
          break;
        case kAttDateSent:
          if (haveSmall && length >= 12 && !message.sent) message.sent = AttributeDate(small);
          break;
        case kAttBody:
          if (!message.text) message.text = TnefBody{data, false};
          break;
        case kAttMsgProps:
          if (!ReadProperties(source, data,
                              [&](const Property& p) { TakeMessageProperty(source, p, message); }))
            damage("A TNEF property list runs beyond its attribute.");
          break;
        default:
          break;
      }
    }
  }
  // No further attribute closes the last attachment, so it is handed over here, also when damage
  // broke off the loop.
  finish();
  // Damage met on the way still gives true; callers must look at `message.damage` to learn of it.
  return true;
}

bool CopyTnefRange(ByteSource& source, TnefRange range, Output& out) {
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (range.length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(range.length, kBlock));
    if (!ReadExactly(source, range.offset, block.get(), n)) return false;
    if (!out.Write(block.get(), n)) return false;
    range.offset += n;
    range.length -= n;
  }
  // An output that had failed before gives false even for an empty range.
  return !out.Failed();
}

bool CopyTnefText(ByteSource& source, const TnefBody& body, const std::string& charset,
                  Output& out) {
  std::unique_ptr<char[]> block(new char[kBlock]);
  TnefRange range = body.range;
  std::string text;
  while (range.length > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(range.length, kBlock));
    if (!ReadExactly(source, range.offset, block.get(), n)) return false;
    // Only a block with more text after it is trimmed; at the very end there is nothing to join a
    // half unit to.
    if (body.utf16 && n < range.length) {
      // A block ends between whole UTF-16 units, and not between the two
      // halves of a surrogate pair.
      n &= ~std::size_t{1};
      // block[n - 1] is the high byte of the last unit, and D8 to DB there mark the first half of
      // a pair. A block of 65536 bytes then shrinks to 65534, and the next one starts with that
      // unit.
      if (n >= 2 && (static_cast<unsigned char>(block[n - 1]) & 0xFC) == 0xD8) n -= 2;
    }
    // The text ends at a NUL, as a string property does.
    std::size_t len = 0;
    if (body.utf16) {
      while (len + 1 < n && (block[len] != 0 || block[len + 1] != 0)) len += 2;
      // With n of 5 the loop stops at 4; counting the odd byte makes len equal n, so it is passed
      // on and not mistaken for a NUL.
      if (len + 1 == n) ++len;  // a lone last byte
    } else {
      len = static_cast<std::size_t>(std::find(block.get(), block.get() + n, '\0') - block.get());
    }
    text.clear();
    AppendAsUtf8(body.utf16 ? "UTF-16LE" : charset, std::string_view(block.get(), len), text);
    if (!out.Write(text)) return false;
    // Falling short of n means that a NUL was found, so the rest of the range is not read.
    if (len < n) break;
    range.offset += n;
    range.length -= n;
  }
  return !out.Failed();
}

}  // namespace korv
