// SPDX-License-Identifier: MIT
#include "decode/split_posts.h"

#include <cstring>

#include "codecs/base64.h"
#include "codecs/decode_tables.h"
#include "codecs/format_table.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// The id names the post as the end-of-run report shows it.
constexpr std::string_view kIdMark = " (a post in parts)";
// Marker and blank lines passed over before a later part's data.
constexpr int kMostLeadLines = 8;
// A data line is at most this long; longer lines end the data.
constexpr std::size_t kMostDataLine = 128;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at `at`: their value and the position after them.
bool Number(std::string_view s, std::size_t& at, uint32_t& value) {
  std::size_t start = at;
  // The loop takes another digit while v is below 100000000, so the largest result is 999999999,
  // which fits 32 bits. Further digits stay unread at `at`, where the caller's next match meets
  // them.
  uint64_t v = 0;
  while (at < s.size() && IsDigit(s[at]) && v < 100000000) v = v * 10 + (s[at++] - '0');
  value = static_cast<uint32_t>(v);
  return at > start;
}

// Only `s` is lowered, so `word` must be given in lower case. A word that would run past the end
// of `s` is no match.
bool MatchNoCase(std::string_view s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (LowerAscii(s[at + i]) != word[i]) return false;
  return true;
}

// "N/T" or "N of T" at `at`.
bool Fraction(std::string_view s, std::size_t at, uint32_t& n, uint32_t& t, std::size_t& end) {
  // `at` is a copy, so the caller's position stays put, and `end` is set on success alone. `n` may
  // have been changed even when the result is false.
  if (!Number(s, at, n)) return false;
  if (at < s.size() && s[at] == '/') {
    ++at;
  } else if (MatchNoCase(s, at, " of ")) {
    at += 4;
  } else {
    return false;
  }
  if (!Number(s, at, t)) return false;
  end = at;
  return true;
}

struct Match {
  int rank = 0;  // higher wins; 0: none
  std::size_t from = 0, to = 0;
  uint32_t n = 0, t = 0;
};

bool IsBlankOrDash(char c) { return c == ' ' || c == '\t' || c == '-' || c == '_'; }

// The first character's index in the alphabet is the byte count, and the line's length must agree
// with it, either cut to the characters needed or filled to whole groups of four. A count of 45
// needs 60 characters after it; a count of 1 fits with 2 or with 4. The characters after the first
// are not looked at.
bool FitsDataLine(const char* alphabet, std::string_view line) {
  if (line.empty()) return false;
  const char* hit = std::strchr(alphabet, line.front());
  // strchr also finds the terminating zero of the alphabet, so a NUL at the start of the line has
  // to be refused by itself.
  if (!hit || line.front() == '\0') return false;
  const int value = static_cast<int>(hit - alphabet);
  const int chars = static_cast<int>(line.size()) - 1;
  const int unpadded = (3 * static_cast<int>(line.size()) - 3) / 4;
  return value == unpadded || chars == 4 * ((value + 2) / 3);
}

bool IsEndLine(std::string_view line) {
  return line == "`" || line == "+" || line == "~" || line == " " ||
         (line.size() == 3 && MatchNoCase(line, 0, "end"));
}

}  // namespace

// Every fraction in the subject is ranked by what surrounds it: "(2/3)" 4, "part 2/3" 3, "[2/3]"
// 2, "- 2/3" 1. The best one is cut out, and what remains is the key that the parts of one post
// share. "Re: cat.uue - (2/3)" gives the key "cat.uue", number 2 and total 3.
bool ParsePartSubject(std::string_view s, SubjectPart& out) {
  Match best;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A fraction is tried at the first digit of a run, or "12/34" would be read a second time as
    // "2/34".
    if (!IsDigit(s[i]) || (i > 0 && IsDigit(s[i - 1]))) continue;
    uint32_t n = 0, t = 0;
    std::size_t end = 0;
    if (!Fraction(s, i, n, t, end)) continue;
    Match m{0, i, end, n, t};
    const char before = i > 0 ? s[i - 1] : '\0';
    const char after = end < s.size() ? s[end] : '\0';
    if ((before == '(' && after == ')') || (before == '[' && after == ']')) {
      m.rank = before == '(' ? 4 : 2;
      m.from = i - 1;
      m.to = end + 1;
    } else if (i >= 5 && MatchNoCase(s, i - 5, "part ")) {
      m.rank = 3;
      m.from = i - 5;
    } else if (i >= 2 && s.substr(i - 2, 2) == "- ") {
      m.rank = 1;
      m.from = i - 2;
    }
    // On equal rank the later fraction wins: "set (1/4) cat (2/3)" is part 2 of 3.
    if (m.rank >= best.rank && m.rank > 0) best = m;
  }
  // The range is checked on the winner alone; a weaker fraction is not tried in its place. A total
  // of 1 is no split post.
  if (best.rank == 0 || best.t < 2 || best.n < 1 || best.n > best.t) return false;
  std::string key(s.substr(0, best.from));
  key += s.substr(best.to);
  std::size_t a = 0, b = key.size();
  // A reply to a part ("Re: ") is still that part.
  while (true) {
    while (a < b && IsBlankOrDash(key[a])) ++a;
    if (!MatchNoCase(key, a, "re:")) break;
    a += 3;
  }
  while (b > a && IsBlankOrDash(key[b - 1])) --b;
  out.key = key.substr(a, b - a);
  out.number = best.n;
  out.total = best.t;
  return true;
}

// "_=_ Part 002 of 005 of file cat.exe" gives number 2, total 5 and the key "cat.exe". The lead is
// matched with its case, and unlike in a subject a total of 1 is accepted.
bool ParsePartLine(std::string_view line, SubjectPart& out) {
  constexpr std::string_view kLead = "_=_ Part ";
  constexpr std::string_view kFile = " of file ";
  if (!line.starts_with(kLead)) return false;
  std::size_t at = kLead.size();
  uint32_t n = 0, t = 0;
  std::size_t end = 0;
  if (!Fraction(line, at, n, t, end) || line.substr(end, kFile.size()) != kFile) return false;
  const std::string_view name = Trim(line.substr(end + kFile.size()));
  if (name.empty() || n < 1 || n > t) return false;
  out.key.assign(name);
  out.number = n;
  out.total = t;
  return true;
}

bool PartLineSubject(std::string_view line, std::string& subject) {
  SubjectPart part;
  if (!ParsePartLine(line, part)) return false;
  // The fraction goes last and in round brackets, so ParsePartSubject picks it even when the file
  // name holds a fraction of its own.
  subject = part.key + " (" + std::to_string(part.number) + "/" + std::to_string(part.total) + ")";
  return true;
}

// On success the input stands at the start of the first data line; otherwise it is put back where
// it was.
bool FindBase64PieceData(TextInput& input) {
  const uint64_t start = input.Tell();
  std::string line;
  for (int i = 0; i < kMostLeadLines; ++i) {
    const uint64_t at = input.Tell();
    if (!input.ReadLine(line, kMostDataLine + 1)) break;
    const std::string_view text = Trim(line);
    if (text.empty() || text.starts_with("_=_")) continue;
    if (!IsBase64DataLine(text.data(), text.size())) break;
    input.Seek(at);
    return true;
  }
  input.Seek(start);
  return false;
}

// The total is part of the id, so posts of the same name split into 3 and into 5 parts stay
// separate sets.
std::string SplitPostId(const SubjectPart& part) {
  return part.key + " / " + std::to_string(part.total) + std::string(kIdMark);
}

bool IsSplitPostId(std::string_view id) { return id.ends_with(kIdMark); }

// Returns the position after the last line accepted, or the starting position when the first line
// is no data. The input itself is put back to the start, ready for the decoder.
uint64_t SplitPartDataEnd(TextInput& input, CodeFormat format, CodecHost& host) {
  const SectionFacts& facts = FormatOf(format).facts;
  const char* alphabet = facts.lineAlphabet;
  const uint64_t start = input.Tell();
  uint64_t end = start;
  std::string line;
  constexpr uint64_t kLinesBetweenPumps = 4096;
  uint64_t lines = 0;
  // Reading up to 129 characters lets a line that is too long be told from one of exactly 128.
  while (input.ReadLine(line, kMostDataLine + 1) && line.size() <= kMostDataLine) {
    if (++lines % kLinesBetweenPumps == 0) {
      host.PumpMessages();
      // A skip leaves `end` after the last line accepted so far.
      if (host.SkipRequested()) break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();  // blanks added in transit
    if (facts.base64Text) {
      if (!IsBase64DataLine(line.data(), line.size())) break;
      end = input.Tell();
      if (line.back() == '=') break;  // the last group, padded
      continue;
    }
    // Tested before FitsDataLine, because a lone character of value 0 states a length of 0 and
    // would pass there as data, letting the scan run on.
    if (IsEndLine(line)) {
      end = input.Tell();  // the decoder stops at it
      break;
    }
    if (!FitsDataLine(alphabet, line)) break;
    end = input.Tell();
  }
  input.Seek(start);
  return end;
}

bool FindSplitPartData(TextInput& input, CodeFormat& format) {
  const uint64_t start = input.Tell();
  std::string line;
  for (int i = 0; i < kMostLeadLines; ++i) {
    const uint64_t at = input.Tell();
    if (!input.ReadLine(line, kMostDataLine + 1)) break;
    // Only a full line (45 bytes) is taken as the sign of data.
    for (const FormatRow& row : FormatTable()) {
      // A full line is 61 characters: one for the length and 60 for 45 bytes, four for every
      // three. The first table row that fits sets `format`, which is left alone when nothing is
      // found.
      const SectionFacts& facts = row.facts;
      if (facts.fullLineLead == 0 || line.size() != 61 || line.front() != facts.fullLineLead ||
          !FitsDataLine(facts.lineAlphabet, line))
        continue;
      format = row.format;
      input.Seek(at);
      return true;
    }
  }
  input.Seek(start);
  return false;
}

}  // namespace korv
