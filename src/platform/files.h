// SPDX-License-Identifier: MIT
// Small file-system services: the probe of an output path, existence tests,
// removal, path splitting and the program's own directories.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_error.h"

namespace korv {

// Opens `path` as an existing file for reading and writing without creating
// it, and closes it again at once. None when it opened (the file exists and is
// usable); otherwise the cause. Never blocks: a FIFO or device is reported as
// BadPath, a directory as BadPath, and a symbolic link at the final component
// is not followed (IsLink), since outputs are never written through one.
FileCause ProbeFile(const std::string& path);

bool FileExists(const std::string& path);  // any entry, links not followed
bool IsDirectory(const std::string& path);
bool RemoveFile(const std::string& path);

// "dir/name" -> "dir/" and "name"; without a "/" the directory is empty.
std::string DirectoryPart(const std::string& path);
std::string NamePart(const std::string& path);
// Appends "/" to a non-empty directory text that lacks one.
std::string WithTrailingSlash(const std::string& dir);

// The working directory, ending with "/".
std::string CurrentDirectory();
// The directory of the running executable, ending with "/".
std::string ExecutableDirectory();

// True when both paths name the same existing file (same device and inode,
// through any path or link).
bool SameFile(const std::string& a, const std::string& b);

// The device and inode of an existing file; false when it cannot be stat'ed.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileKey&) const = default;
};
bool KeyOfFile(const std::string& path, FileKey& key);

}  // namespace korv
