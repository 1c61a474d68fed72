// SPDX-License-Identifier: MIT
// The places the desktop program remembers between runs: the folder the
// file-open dialog last showed and the last eight files added to the list.
// They live in the INI file beside the settings and are written as soon as
// they change, so that they survive a run whose settings were not saved.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korv {

class RecentPlaces {
 public:
  static constexpr std::size_t kMaxRecent = 8;

  explicit RecentPlaces(std::string iniPath);

  // Empty until a folder was used.
  const std::string& LastFolder() const { return lastFolder_; }
  // Most recent first.
  const std::vector<std::string>& RecentFiles() const { return recent_; }

  // Files the user just added: their folder becomes the last one and they go
  // to the top of the recent files.
  void NoteAdded(const std::vector<std::string>& paths);
  void NoteFolder(const std::string& folder);
  void ClearRecent();

 private:
  void Save() const;

  std::string iniPath_;
  std::string lastFolder_;
  std::vector<std::string> recent_;
};

}  // namespace korv
