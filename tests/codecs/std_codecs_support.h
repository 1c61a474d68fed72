// SPDX-License-Identifier: MIT
// Shared pieces of the codec tests: a scripted host with an allocator that
// can refuse, runners over memory inputs, and peer tools run in a scratch
// directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/byte_source.h"
#include "platform/output.h"
#include "platform/text_input.h"
#include "support/random_bytes.h"
#include "support/refusing_allocator.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {

inline const DecodeTables& Tables() {
  static const DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  return tables;
}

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

// Runs a shell command inside `dir`; true when it exits with status 0. The
// commands are the tests' own, over file names they made.
inline bool RunIn(const ScratchDir& dir, const std::string& command) {
  std::string cmd = "cd '" + dir.Path() + "' && { " + command + "; } >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace korv::test
