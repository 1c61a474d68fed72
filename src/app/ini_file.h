// SPDX-License-Identifier: MIT
// A small INI file: one text kept line by line, so that saving rewrites only
// the keys we set and keeps every other line as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// The largest settings file read; anything bigger is not ours.
inline constexpr std::size_t kMaxIniBytes = 1024 * 1024;

enum class IniLoad : uint8_t {
  Loaded,
  Missing,  // no file: the defaults, and nothing to say
  Refused,  // not a regular file, or larger than kMaxIniBytes
  Failed,   // it could not be read
};

class IniFile {
 public:
  // Reads `path` when it is a regular file of at most kMaxIniBytes. Anything
  // else leaves the file empty.
  IniLoad Load(const std::string& path);
  // Replaces the contents with `text` (tests, and Load).
  void Parse(std::string_view text);
  bool Loaded() const { return loaded_; }

  // Section and key names compare without regard to case. The value has the
  // blanks around it removed, and one pair of surrounding quotes.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // A leading signed decimal number; a value without digits reads as 0 and
  // an absent key as `fallback`.
  long long GetInt(std::string_view section, std::string_view key, long long fallback) const;
  std::string GetString(std::string_view section, std::string_view key,
                        const std::string& fallback) const;

  // Replaces the key's first line in the section, or adds it at the end of
  // the section (creating the section at the end of the file). A value with
  // blanks at either end, or in quotes, is quoted so that it reads back whole.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, long long value);

  // The whole text, lines ended with "\n".
  std::string Text() const;
  // Writes the text to `path` as a whole (see ReplaceRegularFile): only a
  // regular file, or the regular target of a link, is ever replaced.
  bool Save(const std::string& path) const;

 private:
  struct Position {
    std::size_t sectionLine;  // the "[...]" line, or npos
    std::size_t keyLine;      // the key's line, or npos
    std::size_t endLine;      // one past the section's last non-blank line
  };
  Position Find(std::string_view section, std::string_view key) const;

  std::vector<std::string> lines_;
  bool loaded_ = false;
};

// Where the program keeps its INI file: "korv32.ini" in `exeDir` when that
// file already exists there (a portable install), else in "korvane32/" under
// the user's configuration directory ($XDG_CONFIG_HOME, or ~/.config), whose
// missing directories saving makes.
std::string LocateIniFile(const std::string& exeDir, const char* xdgConfigHome, const char* home);
// The same for the running program and its environment.
std::string DefaultIniPath();

}  // namespace korv
