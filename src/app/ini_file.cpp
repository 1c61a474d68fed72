// SPDX-License-Identifier: MIT
#include "app/ini_file.h"

#include <climits>
#include <cstdlib>

#include "app/settings.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/whole_file.h"

namespace korv {

namespace {

// Holds a settings file as raw lines and edits it in memory, so that comments and unknown keys are
// written back as they were read. Load reads the whole file and Parse cuts it into lines_. Each
// lookup or change scans those lines again through Find, and Get and Set work from the positions
// it returns. Nothing reaches the disk until Save writes the joined lines. The functions at the
// end choose the path of that file.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is cut only at the back: lines are split at "\n", so a CR LF file leaves one
  // there.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Ignores case for ASCII letters only, whatever the locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  // Text after the bracket is ignored: "[a] x" gives "a".
  auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// "key = value" -> key; nullopt for comments and lines without "=".
std::optional<std::string_view> KeyName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // The first "=" splits the line, so a value may itself contain "=".
  return Trim(t.substr(0, eq));
}

}  // namespace

IniLoad IniFile::Load(const std::string& path) {
  // Cleared before reading, so any result other than Loaded leaves an empty object that Set can
  // still fill.
  lines_.clear();
  loaded_ = false;
  std::string text;
  switch (ReadRegularFile(path, kMaxIniBytes, text)) {
    case WholeFileResult::Read:
      break;
    case WholeFileResult::Missing:
      return IniLoad::Missing;
    case WholeFileResult::NotRegular:
    case WholeFileResult::TooLarge:
      return IniLoad::Refused;
    case WholeFileResult::Failed:
      return IniLoad::Failed;
  }
  Parse(text);
  loaded_ = true;
  return IniLoad::Loaded;
}

void IniFile::Parse(std::string_view text) {
  lines_.clear();
  while (!text.empty()) {
    auto nl = text.find('\n');
    // A last line without a line end is kept. "a\nb" and "a\nb\n" both give two lines, and Text
    // ends both with "\n".
    if (nl == std::string_view::npos) {
      lines_.emplace_back(text);
      break;
    }
    lines_.emplace_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
}

// Parts not found stay npos. Only the first section of that name is searched, and in it the first
// matching key wins.
IniFile::Position IniFile::Find(std::string_view section, std::string_view key) const {
  Position pos{std::string::npos, std::string::npos, std::string::npos};
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto name = SectionName(lines_[i])) {
      if (inSection) break;  // the section ended
      inSection = SameName(*name, section);
      if (inSection) pos.sectionLine = i, pos.endLine = i + 1;
      continue;
    }
    if (!inSection) continue;
    // Blank lines don't move the end, so a new key goes above the gap before the next section.
    // With "[A]", "x=1", "", "[B]", endLine for A is 2.
    if (!Trim(lines_[i]).empty()) pos.endLine = i + 1;
    if (pos.keyLine == std::string::npos) {
      auto k = KeyName(lines_[i]);
      if (k && SameName(*k, key)) pos.keyLine = i;
    }
  }
  return pos;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  Position pos = Find(section, key);
  if (pos.keyLine == std::string::npos) return std::nullopt;
  std::string_view line = lines_[pos.keyLine];
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The fallback serves only a missing key. Reading stops at the first character that is not a
// digit: "12px" gives 12, "abc" gives 0.
long long IniFile::GetInt(std::string_view section, std::string_view key,
                          long long fallback) const {
  auto value = Get(section, key);
  if (!value) return fallback;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long n = 0;
  // Saturate rather than overflow; the read rules then see an out-of-range value.
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Below the limit n is at most 922337203685477579, so even a 9 added after the multiplication
    // fits, and negating the result can't overflow.
    if (n < LLONG_MAX / 10) n = n * 10 + (*p - '0');
  }
  return negative ? -n : n;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               const std::string& fallback) const {
  auto value = Get(section, key);
  return value ? *value : fallback;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A file written on another system keeps its CR LF line ends.
  bool crlf = !lines_.empty() && !lines_.front().empty() && lines_.front().back() == '\r';
  // Only the CR is added here; Text supplies the "\n".
  const char* end = crlf ? "\r" : "";
  // Reading trims blanks and takes off one pair of quotes: a value that
  // would lose something that way is written inside quotes.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  bool quote =
      !value.empty() && (blank(value.front()) || blank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  std::string line(key);
  line.append("=").append(quote ? "\"" : "").append(value).append(quote ? "\"" : "").append(end);
  Position pos = Find(section, key);
  if (pos.keyLine != std::string::npos) {
    // The whole line is replaced, including its old spacing and the key's old spelling.
    lines_[pos.keyLine] = line;
  } else if (pos.sectionLine != std::string::npos) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos.endLine), line);
  } else {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back(end);
    std::string header("[");
    header.append(section).append("]").append(end);
    lines_.push_back(std::move(header));
    lines_.push_back(line);
  }
}

void IniFile::SetInt(std::string_view section, std::string_view key, long long value) {
  Set(section, key, std::to_string(value));
}

std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

// loaded_ is not consulted. After a failed Load the lines hold only what Set added, so the caller
// must check that result first, as CKorvDoc::SaveSettings does.
bool IniFile::Save(const std::string& path) const { return ReplaceRegularFile(path, Text()); }

std::string LocateIniFile(const std::string& exeDir, const char* xdgConfigHome, const char* home) {
  // Joined without a separator, so exeDir must end with "/".
  std::string beside = exeDir + kIniFileName;
  // Only an existing file makes an install portable: a writable program
  // directory (a root run, a system bin directory) is no place for one
  // user's settings.
  if (FileExists(beside)) return beside;
  std::string config;
  // A relative XDG_CONFIG_HOME is passed over, and HOME is tried next.
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    config = WithTrailingSlash(xdgConfigHome);
  } else if (home && home[0] != '\0') {
    config = WithTrailingSlash(home) + ".config/";
  } else {
    return beside;  // nowhere better to go; saving will report the failure
  }
  return config + "korvane32/" + kIniFileName;
}

std::string DefaultIniPath() {
  return LocateIniFile(ExecutableDirectory(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace korv
