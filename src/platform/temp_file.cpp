// SPDX-License-Identifier: MIT
#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace korv {

std::string TempDirectory() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  return WithTrailingSlash(dir);
}

bool MakeTempFileName(Random& random, std::string& path, int& fd) {
  path.clear();
  fd = -1;
  const std::string base = TempDirectory() + "_qz";
  for (unsigned long n = 0; n < 99999; ++n) {
    char digits[48];
    if (base.size() < 240) {
      unsigned long r =
          static_cast<unsigned long>(random.Next()) + static_cast<unsigned long>(random.Next());
      std::snprintf(digits, sizeof digits, "%05lu%lu", n, r);
    } else {
      std::snprintf(digits, sizeof digits, "%05lu", n);
    }
    std::string candidate = base + digits + ".tmp";
    // Created exclusively: an existing file or link at the name is never
    // opened or followed, so nothing planted there can be written through.
    int f = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f >= 0) {
      path = candidate;
      fd = f;
      return true;
    }
    if (errno != EEXIST) return false;  // the directory itself is unusable
  }
  return false;
}

}  // namespace korv
