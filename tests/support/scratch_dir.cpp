// SPDX-License-Identifier: MIT
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korv::test {

// temp_directory_path() is $TMPDIR when it is set, /tmp otherwise.
ScratchDir::ScratchDir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  // path_ stays empty here, which Ok() reports as false.
  if (ec) return;
  // mkdtemp fills in the six X characters in place, so it needs a writable string.
  std::string tmpl = (base / "korv-XXXXXX").string();
  if (::mkdtemp(tmpl.data())) path_ = tmpl + "/";
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::string p = path_ + name;
  // A name such as "a/b" needs folder "a" first, because opening a stream creates no folders.
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  WriteFile(p, bytes);
  return p;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line ends as given; trunc drops earlier contents.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace korv::test
