// SPDX-License-Identifier: MIT
// Replacing a small file as a whole (the settings file), so that a reader
// never sees half of it and nothing but a regular file is ever replaced.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// Makes every missing directory of `dir` (parents first) with `mode` (less
// the umask). True when the whole path is a directory afterwards; otherwise
// false with the errno of the failing step in `error` (when given).
bool MakeDirectories(const std::string& dir, unsigned mode, int* error = nullptr);

// Writes `text` to `path` through a new file in the same directory that is
// renamed over the old one, keeping the old file's permissions. A missing
// file is created, its missing directories made private to the user. A link
// at `path` is written through to its target only when that is a regular
// file; any other kind of entry (device, FIFO, directory, dangling link) is
// left alone and the call fails.
bool ReplaceRegularFile(const std::string& path, std::string_view text);

}  // namespace korv
