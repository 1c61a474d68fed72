// SPDX-License-Identifier: MIT
// UU and XX files posted in several articles: the Subject line says which
// part an article holds ("name (2/5)", "name [2/5]", "name - 2 of 5",
// "Part 2/5"); the first part has the begin line, the later ones only data
// lines, the last one the end line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/code_format.h"
#include "host/codec_host.h"
#include "platform/text_input.h"

namespace korv {

struct SubjectPart {
  std::string key;  // the Subject without its part numbers: the same for every part
  uint32_t number = 0;
  uint32_t total = 0;
};

// True when `subject` numbers a part of two or more.
bool ParsePartSubject(std::string_view subject, SubjectPart& out);

// The part line uuenview writes at the top of each numbered piece of a file
// ("_=_ Part 002 of 004 of file a.bin"), as the Subject an article would
// carry ("a.bin (2/4)"); false when the line is not of that form.
bool PartLineSubject(std::string_view line, std::string& subject);
// The same line's file name (as `key`), piece number and count, a file in
// one piece ("Part 001 of 001") included.
bool ParsePartLine(std::string_view line, SubjectPart& out);

// After a part line: passes over uuenview's "_=_" lines and blank lines and
// leaves the input at the first line of Base64 data, as `uuenview -b`
// writes its pieces, with no begin line; false (input unmoved) when no
// Base64 line follows.
bool FindBase64PieceData(TextInput& input);

// The join id of the parts of one post; it can't clash with a message/partial id.
std::string SplitPostId(const SubjectPart& part);
bool IsSplitPostId(std::string_view id);

// Where the data lines of `format` (UU, XX, or Base64 for MIME) that start
// at the input's position end (the first line that is not one, after an
// end line or a padded Base64 line, or the end of the input). The input
// stays where it is.
// A long run of data lines is read through with `host` pumped on the way, so
// that a stop is answered; a stop ends it where it has got to.
uint64_t SplitPartDataEnd(TextInput& input, CodeFormat format, CodecHost& host);

// After a message header: passes over blank lines and a few marker lines
// ("BEGIN --- CUT HERE --- Cut Here --- cut here ---") and leaves the input
// at the first full data line of UU or XX, setting `format`; false (input
// unmoved) when no data follows.
bool FindSplitPartData(TextInput& input, CodeFormat& format);

}  // namespace korv
