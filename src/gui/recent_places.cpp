// SPDX-License-Identifier: MIT
#include "gui/recent_places.h"

#include <algorithm>

#include "app/ini_file.h"
#include "app/settings.h"
#include "platform/files.h"

namespace korv {

namespace {

constexpr const char* kLastFolderKey = "LastFolder";

std::string RecentKey(std::size_t i) { return "Recent" + std::to_string(i + 1); }

}  // namespace

RecentPlaces::RecentPlaces(std::string iniPath) : iniPath_(std::move(iniPath)) {
  IniFile ini;
  if (ini.Load(iniPath_) != IniLoad::Loaded) return;
  lastFolder_ = ini.GetString(kIniSection, kLastFolderKey, std::string());
  for (std::size_t i = 0; i < kMaxRecent; ++i) {
    std::string path = ini.GetString(kIniSection, RecentKey(i), std::string());
    if (!path.empty()) recent_.push_back(std::move(path));
  }
}

void RecentPlaces::NoteAdded(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The folder the dialog showed; the first file's folder stands for all.
  lastFolder_ = DirectoryPart(paths.front());
  for (const std::string& path : paths) {
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
  }
  if (recent_.size() > kMaxRecent) recent_.resize(kMaxRecent);
  Save();
}

void RecentPlaces::NoteFolder(const std::string& folder) {
  lastFolder_ = WithTrailingSlash(folder);
  Save();
}

void RecentPlaces::ClearRecent() {
  recent_.clear();
  Save();
}

void RecentPlaces::Save() const {
  // Start from the file as it is, so that every other line stays; a failure
  // costs only the remembered places, so it is not reported.
  IniFile ini;
  const IniLoad loaded = ini.Load(iniPath_);
  // A file that could not be read (or is no regular file) is left as it is.
  if (loaded == IniLoad::Refused || loaded == IniLoad::Failed) return;
  ini.Set(kIniSection, kLastFolderKey, lastFolder_);
  for (std::size_t i = 0; i < kMaxRecent; ++i)
    ini.Set(kIniSection, RecentKey(i), i < recent_.size() ? recent_[i] : std::string());
  (void)ini.Save(iniPath_);
}

}  // namespace korv
