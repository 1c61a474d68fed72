// SPDX-License-Identifier: MIT
// Points $TMPDIR at a folder for one test, so that the temporary files an
// operation makes can be seen (and planted for); puts it back afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace korv::test {

class TmpDirOverride {
 public:
  explicit TmpDirOverride(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirOverride() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpDirOverride(const TmpDirOverride&) = delete;
  TmpDirOverride& operator=(const TmpDirOverride&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace korv::test
