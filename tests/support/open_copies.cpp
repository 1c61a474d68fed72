// SPDX-License-Identifier: MIT
#include "support/open_copies.h"

#include <unistd.h>

#include <filesystem>

namespace korv::test {

std::map<std::string, std::string> RemovedButOpen(const std::string& dir) {
  std::map<std::string, std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    char target[4096];
    const ssize_t n = ::readlink(e.path().c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string link(target, static_cast<std::size_t>(n));
    // A file without a name reads "/dir/#1234 (deleted)", one whose name was
    // removed "/dir/name (deleted)".
    constexpr std::string_view kGone = " (deleted)";
    if (!link.starts_with(dir) || !link.ends_with(kGone)) continue;
    std::string name = link.substr(dir.size(), link.size() - dir.size() - kGone.size());
    if (name.find('/') != std::string::npos) continue;
    if (name.starts_with('#')) name.clear();
    found[name] = e.path().string();
  }
  return found;
}

}  // namespace korv::test
