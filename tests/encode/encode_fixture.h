// Shared pieces of the encode tests: a scratch directory, file helpers, a fake
// clipboard and a ready-made operation with a scripted host.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "encode/encode_operation.h"
#include "host/scripted_host.h"

namespace korv::test {

// A fresh directory under the system's temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korv_enc_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl + "/";
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The directory, ending with "/".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string RandomBytes(std::size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

inline std::vector<std::string> Lines(const std::string& crlfText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p; (p = crlfText.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(crlfText.substr(start, p - start));
  if (start < crlfText.size()) lines.push_back(crlfText.substr(start));
  return lines;
}

inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class FakeClipboard : public Clipboard {
 public:
  bool openable = true;
  bool settable = true;
  bool open = false;
  std::string text;
  bool Open() override { return open = openable; }
  void Close() override { open = false; }
  bool HasText() override { return !text.empty(); }
  bool GetText(std::string& t) override {
    t = text;
    return !text.empty();
  }
  bool SetText(const std::string& t) override {
    if (!open || !settable) return false;
    text = t;
    return true;
  }
  void Empty() override { text.clear(); }
};

// Fails every allocation of at least `limit` bytes.
class LimitedAllocator : public Allocator {
 public:
  explicit LimitedAllocator(std::size_t limit) : limit_(limit) {}
  Buffer Allocate(std::size_t size) noexcept override {
    return size >= limit_ ? nullptr : Allocator::Allocate(size);
  }

 private:
  std::size_t limit_;
};

// One encode run with everything scripted.
struct EncodeRig {
  EncodeOptions options;
  FileList files;
  OutputList outputs;
  ScriptedHost host;
  FakeClipboard clipboard;
  Random random{20240305};
  FixedClock clock{LocalTime{2024, 3, 5, 14, 15, 22}};
  Allocator* alloc = &DefaultAllocator();
  bool withClipboard = true;
  bool failed = false;

  EncodeRig() {
    options.Files = &files;
    options.Outputs = &outputs;
  }
  void Run() {
    EncodeOperation op(options, EncodeServices{host, host, withClipboard ? &clipboard : nullptr,
                                               random, clock, *alloc});
    op.Run();
    failed = op.Failed();
  }
};

inline FilenameAnswer Reply(FilenameResult result, std::string directory = {},
                            std::string name = {}) {
  return FilenameAnswer{result, std::move(directory), std::move(name)};
}

}  // namespace korv::test
