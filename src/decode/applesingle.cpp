// SPDX-License-Identifier: MIT
#include "decode/applesingle.h"

#include <algorithm>
#include <array>
#include <memory>

namespace korv {
namespace {

constexpr std::size_t kHeaderSize = 26;   // magic, version, filler, count
constexpr std::size_t kEntrySize = 12;    // id, offset, length
constexpr std::size_t kNameLimit = 1024;  // a longer name entry is no name
// Both versions are accepted on reading, while WriteAppleDouble puts only kVersion2 in its header.
constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;

// Reads four bytes, highest first: 00 02 00 00 gives 0x00020000. Each byte is widened before its
// shift, since a byte of 0x80 or more moved up by 24 would not fit a signed int.
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void PutBe32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// A short read counts as failure just like an error, so callers never work on a half-filled
// buffer.
bool ReadExactly(ByteSource& source, uint64_t at, void* dst, std::size_t n) {
  return ReadFull(source, at, static_cast<char*>(dst), n) == static_cast<long>(n);
}

// Copies `length` bytes at `offset` of the source to `out`, a block at a time.
bool CopyRange(ByteSource& source, uint64_t offset, uint64_t length, Output& out) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (length > 0) {
    // The last block is the remainder: 150000 bytes go as 65536, 65536 and 18928. A length of 0
    // skips the loop and leaves only the state of `out` to report.
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(length, kBlock));
    if (!ReadExactly(source, offset, block.get(), n)) return false;
    if (!out.Write(block.get(), n)) return false;
    offset += n;
    length -= n;
  }
  return !out.Failed();
}

}  // namespace

// The first data fork in table order wins. The pointer leads into `entries`, so it holds only
// while that vector is unchanged; nullptr means there is no such entry.
const AppleEntry* AppleSingleLayout::DataFork() const {
  for (const AppleEntry& e : entries)
    if (e.id == kAppleDataFork) return &e;
  return nullptr;
}

// A data fork and a name alone do not count, though WriteAppleDouble still copies the name entry
// when it is called.
bool AppleSingleLayout::HasMacData() const {
  return std::any_of(entries.begin(), entries.end(), [](const AppleEntry& e) {
    return e.id != kAppleDataFork && e.id != kAppleRealName;
  });
}

// Input shorter than four bytes gives false, with no message; ReadAppleSingle does the full check.
bool StartsAppleSingle(ByteSource& source) {
  unsigned char magic[4];
  return ReadExactly(source, 0, magic, sizeof magic) && Be32(magic) == kAppleSingleMagic;
}

// Fills `layout` from the header and entry table and sets `why` only on failure. After a false
// return `layout` may hold the entries read so far, so it must not be used.
bool ReadAppleSingle(ByteSource& source, AppleSingleLayout& layout, std::string& why) {
  layout = AppleSingleLayout{};
  const uint64_t size = source.Size();
  unsigned char header[kHeaderSize];
  if (size < kHeaderSize || !ReadExactly(source, 0, header, sizeof header)) {
    why = "The AppleSingle header is cut short.";
    return false;
  }
  if (Be32(header) != kAppleSingleMagic) {
    why = "The data is no AppleSingle file.";
    return false;
  }
  const uint32_t version = Be32(header + 4);
  if (version != kVersion1 && version != kVersion2) {
    why = "The AppleSingle version is not one this program reads.";
    return false;
  }
  // The count is two bytes, high one first: 01 02 is 258 entries, whose table ends at 26 + 258 *
  // 12 = 3122.
  const unsigned count = (unsigned{header[24]} << 8) | header[25];
  // The table itself must fit in the file before any of it is kept.
  if (kHeaderSize + uint64_t{count} * kEntrySize > size) {
    why = "The AppleSingle entry table runs beyond the end of the file.";
    return false;
  }
  layout.entries.reserve(count);
  uint64_t total = 0;
  for (unsigned i = 0; i < count; ++i) {
    unsigned char raw[kEntrySize];
    if (!ReadExactly(source, kHeaderSize + uint64_t{i} * kEntrySize, raw, sizeof raw)) {
      why = "The AppleSingle entry table could not be read.";
      return false;
    }
    const AppleEntry e{Be32(raw), Be32(raw + 4), Be32(raw + 8)};
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32
    // bits and pass.
    if (uint64_t{e.offset} + e.length > size) {
      why = "An AppleSingle entry lies beyond the end of the file.";
      return false;
    }
    // Entries that share bytes could make the split files larger than the
    // file many times over: together they must fit in it.
    total += e.length;
    if (total > size) {
      why = "The AppleSingle entries together are larger than the file.";
      return false;
    }
    layout.entries.push_back(e);
  }
  for (const AppleEntry& e : layout.entries) {
    // An empty or overlong name is skipped without an error, and a later name entry may still
    // serve. The limit also keeps the read within the `name` array.
    if (e.id != kAppleRealName || e.length == 0 || e.length > kNameLimit) continue;
    std::array<char, kNameLimit> name{};
    if (!ReadExactly(source, e.offset, name.data(), e.length)) {
      why = "The AppleSingle name could not be read.";
      return false;
    }
    layout.realName.assign(name.data(), e.length);
    break;
  }
  return true;
}

// A layout without a data fork succeeds with nothing written, as long as `out` has not failed.
bool WriteDataFork(ByteSource& source, const AppleSingleLayout& layout, Output& out) {
  const AppleEntry* fork = layout.DataFork();
  return fork == nullptr ? !out.Failed() : CopyRange(source, fork->offset, fork->length, out);
}

// Writes header, table and then data, so every offset is worked out before any entry is copied. A
// false return can leave a partial file in `out`.
bool WriteAppleDouble(ByteSource& source, const AppleSingleLayout& layout, Output& out) {
  std::vector<AppleEntry> kept;
  for (const AppleEntry& e : layout.entries)
    if (e.id != kAppleDataFork) kept.push_back(e);
  unsigned char header[kHeaderSize] = {};
  PutBe32(header, kAppleDoubleMagic);
  PutBe32(header + 4, kVersion2);
  // Two bytes are enough for a layout from ReadAppleSingle, whose own count came from two bytes.
  header[24] = static_cast<unsigned char>(kept.size() >> 8);
  header[25] = static_cast<unsigned char>(kept.size());
  if (!out.Write(header, sizeof header)) return false;
  // The entries follow the table in its order. Their new offsets must fit 32 bits.
  uint64_t at = kHeaderSize + kept.size() * kEntrySize;
  for (const AppleEntry& e : kept) {
    unsigned char raw[kEntrySize];
    PutBe32(raw, e.id);
    // With two kept entries of 32 and 100 bytes, the table ends at 26 + 24 = 50, so their data
    // starts at 50 and 82. The cast loses nothing, because the check below stops the loop before a
    // larger offset is used.
    PutBe32(raw + 4, static_cast<uint32_t>(at));
    PutBe32(raw + 8, e.length);
    if (!out.Write(raw, sizeof raw)) return false;
    at += e.length;
    if (at > UINT32_MAX) return false;
  }
  // The data must go out in the same order as the table and without gaps, or the offsets already
  // written would point at the wrong bytes.
  for (const AppleEntry& e : kept)
    if (!CopyRange(source, e.offset, e.length, out)) return false;
  return !out.Failed();
}

}  // namespace korv
