// SPDX-License-Identifier: MIT
// Shared pieces of the Base64 and UU/XX codec tests: a scripted host with an
// allocator that can refuse, runners over memory inputs, and peer tools run
// in a private temporary directory.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "host/scripted_host.h"
#include "platform/binary_input.h"
#include "platform/byte_source.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv::testing {

inline const DecodeTables& Tables() {
  static const DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  return tables;
}

// Refuses the first `refuseFirst` requests, every request after the first
// `grant`, and every request larger than `refuseAbove`; records every size
// asked for.
class RefusingAllocator : public Allocator {
 public:
  std::size_t refuseFirst = 0;
  std::size_t grant = SIZE_MAX;
  std::size_t refuseAbove = SIZE_MAX;
  std::vector<std::size_t> requests;

  Buffer Allocate(std::size_t size) noexcept override {
    requests.push_back(size);
    std::size_t n = requests.size();
    if (n <= refuseFirst || n > grant || size > refuseAbove) return nullptr;
    return Allocator::Allocate(size);
  }
};

struct Rig {
  ScriptedHost ui;
  RunState run;
  RefusingAllocator alloc;
  CodecHost host{ui, run, alloc};
  Rig() { ui.Attach(&run); }
};

// The TextInput buffer sizes every decoder must give the same bytes for.
inline const std::vector<std::size_t> kBufferSizes = {1, 2, 3, 7, 64, 4096};

using Decoder = void (*)(TextInput&, Output&, const DecodeTable&, CodecHost&);

struct Decoded {
  std::string bytes;
  uint64_t end = 0;  // input position when the decoder returned
};

inline Decoded RunDecoder(Decoder decode, const std::string& text, const DecodeTable& table,
                          Rig& rig, std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  decode(in, out, table, rig.host);
  return {out.bytes, in.Tell()};
}

inline Decoded RunDecoder(Decoder decode, const std::string& text, const DecodeTable& table,
                          std::size_t bufferSize = TextInput::kDefaultBufferSize) {
  Rig rig;
  return RunDecoder(decode, text, table, rig, bufferSize);
}

inline BinaryInput MemoryBinary(const std::string& bytes) {
  BinaryInput b;
  b.Attach(std::make_unique<MemorySource>(bytes));
  return b;
}

inline std::string RandomBytes(std::size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Splits text at its line ends (LF, CR LF taken as one), dropping them.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    std::size_t end = lf > at && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(at, end - at));
    at = lf + 1;
  }
  return lines;
}

// Compares byte strings without printing megabytes: sizes and the first
// difference.
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << ", first difference at " << at;
}

// --- peer tools ---

inline bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A private directory (mkdtemp), removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvtestXXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool Ok() const { return !path_.empty(); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a shell command inside `dir`; true when it exits with status 0. The
// commands are the tests' own, over file names they made.
inline bool RunIn(const TempDir& dir, const std::string& command) {
  std::string cmd = "cd '" + dir.Path() + "' && { " + command + "; } >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace korv::testing
