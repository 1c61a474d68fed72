// SPDX-License-Identifier: MIT
// What a scan finds about one section: its format, the header's name, its
// place in a set, how its body ends. Cleared before each scan.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/code_format.h"

namespace korv {

// What the "=ybegin" and "=ypart" lines of a yEnc section say about its
// place in a file posted in parts.
struct YencPlace {
  uint32_t part = 0;   // 0: a file in one piece
  uint32_t total = 0;  // 0: not given
  uint64_t size = 0;   // of the whole file
  bool hasSize = false;
  uint64_t begin = 0;  // the part's first byte, counted from 1; 0: not given
  uint64_t end = 0;
  // Said to be one of a file's several parts ("=ybegin part=2", or part 1 of
  // a total above 1), whether or not its place can be used.
  bool OfSeveral() const { return part != 0 && (total >= 2 || part >= 2); }
  // A part with a place inside its file: one that names no place, or one
  // outside the size the file is said to have, is decoded as a file of its
  // own rather than written somewhere far past the file's end.
  bool IsPart() const {
    return part != 0 && !(part == 1 && total == 1) && begin >= 1 && end >= begin && end <= size;
  }
};

// Values a scan fills in, cleared before each scan.
struct SectionValues {
  // The format the section's data is read in. A scan starts from the one the
  // section before was found in (the run's option for the first section),
  // so Clear() keeps it.
  CodeFormat format = CodeFormat::MIME;
  std::string name;  // output name from the header, later the output path
  std::string id;    // message/partial id
  uint32_t number = 0;
  uint32_t total = 0;
  // The user confirmed replacing an existing file at the output path; any
  // other new output is created only where no file is.
  bool replace = false;
  // The section carried no name; `name` was made up from its type.
  bool nameGenerated = false;
  YencPlace yenc;
  // A quoted-printable body, ended by the line "--" + boundary.
  bool quotedPrintable = false;
  // A body sent without a transfer encoding, copied as it stands; like a
  // quoted-printable one, it ends at the line "--" + boundary.
  bool unencoded = false;
  bool binary = false;  // of those, a "binary" one: bytes, not lines
  std::string boundary;
  // A Base64 part's Content-MD5 value (Base64 of the digest); empty: none.
  std::string md5;
  // Base64 opened by a "begin-base64" line: its data ends at a "====" line.
  bool base64Begin = false;
  // A part of a UU or XX post split over several articles: its data ends at
  // the first line that is not a data line.
  bool splitPost = false;
  // An application/applesingle part: split into its forks once whole.
  bool appleSingle = false;
  // An application/ms-tnef part: unpacked once whole.
  bool tnef = false;
  // The index in the SectionList of the target this section belongs to; -1
  // when none.
  int target = -1;
  // The file a section that continues a join is written into: its set's
  // NAME.partial.
  std::string joinFile;
  void Clear() {
    name.clear();
    id.clear();
    number = 0;
    total = 0;
    replace = false;
    appleSingle = false;
    tnef = false;
    nameGenerated = false;
    yenc = {};
    quotedPrintable = false;
    unencoded = false;
    binary = false;
    boundary.clear();
    md5.clear();
    base64Begin = false;
    splitPost = false;
    target = -1;
    joinFile.clear();
  }
};

}  // namespace korv
