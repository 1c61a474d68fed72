// SPDX-License-Identifier: MIT
#include "platform/private_dir.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/temp_file.h"

namespace korv {

// mkdtemp overwrites the X's of the path in place while creating the directory; rmdir later fails
// unless it has been emptied.
std::string MakePrivateDirectory() {
  std::string path = TempDirectory() + "korv32-XXXXXX";
  if (!::mkdtemp(path.data())) return "";
  return path + "/";
}

bool RemoveDirectory(const std::string& dir) { return ::rmdir(dir.c_str()) == 0; }

}  // namespace korv
