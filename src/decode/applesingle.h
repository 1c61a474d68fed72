// SPDX-License-Identifier: MIT
// AppleSingle: a Mac file's data fork, resource fork, Finder data and name in
// one file (a header, a table of entries, the entries' bytes). The reader
// trusts nothing the file says: every entry must lie inside the source, and
// nothing is allocated by a length the file gives. The file is split into its
// data fork and an AppleDouble file ("._NAME", the same header with the
// entries but the data fork), copied range by range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/output.h"

namespace korv {

inline constexpr uint32_t kAppleSingleMagic = 0x00051600;
inline constexpr uint32_t kAppleDoubleMagic = 0x00051607;

enum AppleEntryId : uint32_t {
  kAppleDataFork = 1,
  kAppleResourceFork = 2,
  kAppleRealName = 3,
};

struct AppleEntry {
  uint32_t id = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct AppleSingleLayout {
  std::vector<AppleEntry> entries;  // in the file's order, each inside it
  std::string realName;             // the name entry's bytes; empty: none
  // The first data fork entry; null when the file has none (an empty fork).
  const AppleEntry* DataFork() const;
  // Whether anything but the data fork and the name is there for an
  // AppleDouble file to hold.
  bool HasMacData() const;
};

// Whether the source opens with the AppleSingle magic number.
bool StartsAppleSingle(ByteSource& source);

// Reads the header and the entry table. False, with `why` saying what is
// wrong, when the source is no AppleSingle file or an entry lies beyond its
// end.
bool ReadAppleSingle(ByteSource& source, AppleSingleLayout& layout, std::string& why);

// The data fork's bytes into `out`. False on a read or write failure.
bool WriteDataFork(ByteSource& source, const AppleSingleLayout& layout, Output& out);

// An AppleDouble file of every entry but the data fork into `out`.
bool WriteAppleDouble(ByteSource& source, const AppleSingleLayout& layout, Output& out);

}  // namespace korv
