// SPDX-License-Identifier: MIT
#include "app/output_directory.h"

#include "platform/files.h"
#include "platform/replace_file.h"

namespace korv {

// An empty or existing directory succeeds at once, leaving error untouched; otherwise the result
// of MakeDirectories decides.
bool MakeOutputDirectory(const std::string& dir, int* error) {
  if (dir.empty() || IsDirectory(dir)) return true;
  return MakeDirectories(dir, 0777, error);
}

}  // namespace korv
