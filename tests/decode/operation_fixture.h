// SPDX-License-Identifier: MIT
// Files in a scratch directory, small encoders that make test sections, and a
// decode operation run against a scripted host, for the operation, naming and
// joining tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/decode_tables.h"
#include "decode/decode_operation.h"
#include "host/clipboard.h"
#include "platform/random.h"
#include "support/random_bytes.h"
#include "support/refusing_allocator.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {

inline std::optional<std::string> TryReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The file at `path` holds exactly `expected`; on a mismatch says how, briefly
// (decoded data is binary and large).
inline ::testing::AssertionResult HasBytes(const std::string& path, const std::string& expected) {
  auto got = TryReadFile(path);
  if (!got) return ::testing::AssertionFailure() << path << " does not exist";
  if (*got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got->size() && at < expected.size() && (*got)[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << path << " holds " << got->size() << " bytes, expected "
                                       << expected.size() << "; first difference at " << at;
}

// Deterministic bytes covering every value.
inline std::string Bytes(std::size_t n, uint32_t seed = 7) { return RandomBytes(n, seed); }

// Base64 body lines of 76 characters, each ended with CR LF.
inline std::vector<std::string> Base64Lines(const std::string& data) {
  static constexpr char kAlpha[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string all;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(data[i]) << 16;
    std::size_t n = std::min<std::size_t>(3, data.size() - i);
    if (n > 1) v |= static_cast<uint8_t>(data[i + 1]) << 8;
    if (n > 2) v |= static_cast<uint8_t>(data[i + 2]);
    all += kAlpha[(v >> 18) & 63];
    all += kAlpha[(v >> 12) & 63];
    all += n > 1 ? kAlpha[(v >> 6) & 63] : '=';
    all += n > 2 ? kAlpha[v & 63] : '=';
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < all.size(); i += 76) lines.push_back(all.substr(i, 76) + "\r\n");
  return lines;
}

inline std::string Join(const std::vector<std::string>& lines, std::size_t from = 0,
                        std::size_t to = std::string::npos) {
  std::string s;
  for (std::size_t i = from; i < lines.size() && i < to; ++i) s += lines[i];
  return s;
}

inline std::string MimePartHeader(const std::string& name) {
  return "Content-Type: application/octet-stream; name=\"" + name +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
}

// A single-part MIME message with one Base64 attachment.
inline std::string MimeMessage(const std::string& name, const std::string& data) {
  return "From: test\r\nSubject: x\r\nMIME-Version: 1.0\r\n" + MimePartHeader(name) +
         Join(Base64Lines(data)) + "\r\n";
}

// A UU section with 45-byte lines.
inline std::string UuSection(const std::string& name, const std::string& data) {
  auto enc = [](uint32_t v) { return static_cast<char>(v ? v + 32 : '`'); };
  std::string s = "begin 644 " + name + "\n";
  for (std::size_t i = 0; i < data.size(); i += 45) {
    std::size_t n = std::min<std::size_t>(45, data.size() - i);
    s += enc(static_cast<uint32_t>(n));
    for (std::size_t j = 0; j < n; j += 3) {
      uint32_t v = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        v = v << 8 | (j + k < n ? static_cast<uint8_t>(data[i + j + k]) : 0);
      }
      for (int sh = 18; sh >= 0; sh -= 6) s += enc((v >> sh) & 63);
    }
    s += "\n";
  }
  return s + "`\nend\n";
}

// The parts of a MIME message/partial message carrying one Base64 file: part 1
// holds the enclosed headers, every part a share of the data lines.
inline std::vector<std::string> PartialMessage(const std::string& id, const std::string& name,
                                               const std::string& data, std::size_t parts) {
  std::vector<std::string> lines = Base64Lines(data);
  std::vector<std::string> out;
  std::size_t per = (lines.size() + parts - 1) / parts;
  for (std::size_t p = 0; p < parts; ++p) {
    std::string s =
        "Subject: part " + std::to_string(p + 1) +
        "\r\nMIME-Version: 1.0\r\nContent-Type: message/partial; number=" + std::to_string(p + 1) +
        "; total=" + std::to_string(parts) + ";\r\n\tid=\"" + id + "\"\r\n\r\n";
    if (p == 0) s += "MIME-Version: 1.0\r\n" + MimePartHeader(name);
    s += Join(lines, p * per, (p + 1) * per);
    out.push_back(s);
  }
  return out;
}

inline bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// True when `tool` is an executable on PATH.
inline bool HaveTool(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':')) {
    if (!d.empty() && ::access((d + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a shell command in `dir`; true when it exits 0.
inline bool RunIn(const std::string& dir, const std::string& command) {
  std::string full = "cd '" + dir + "' && (" + command + ") >/dev/null 2>&1";
  return std::system(full.c_str()) == 0;
}

class FakeClipboard : public Clipboard {
 public:
  bool opens = true;
  std::optional<std::string> text;
  bool emptied = false;
  int openCount = 0, closeCount = 0;

  bool Open() override {
    ++openCount;
    return opens;
  }
  void Close() override { ++closeCount; }
  bool HasText() override { return text.has_value(); }
  bool GetText(std::string& t) override {
    if (!text) return false;
    t = *text;
    return true;
  }
  bool SetText(const std::string& t) override {
    text = t;
    return true;
  }
  void Empty() override {
    emptied = true;
    text.reset();
  }
};

// The prompt lines of the filename prompts shown, in order.
inline std::vector<std::string> PromptsOf(const ScriptedHost& host) {
  std::vector<std::string> out;
  for (const auto& r : host.filenameRequests) out.push_back(r.prompt);
  return out;
}

// One decode operation over scratch files, with every service scripted.
struct OperationRig {
  OperationRig() {
    BuildDecodeTables(tables);
    options.tables = &tables;
    options.Files = &files;
    options.Outputs = &outputs;
  }

  // Writes `bytes` to a new listed input in the scratch directory.
  std::string AddInput(const std::string& name, const std::string& bytes) {
    std::string p = dir / name;
    WriteFile(p, bytes);
    files.push_back(p);
    return p;
  }

  // Runs the operation; true when it reports a failure.
  bool Run(std::size_t bufferSize = 4096) {
    DecodeServices services{
        ui ? *ui : host, host,   lineSelect, useClipboard ? &clipboard : nullptr,
        random,          *alloc, bufferSize, openInput};
    DecodeOperation op(options, services);
    op.Run();
    run = op.State();
    return op.Failed();
  }

  std::vector<std::string> Prompts() const { return PromptsOf(host); }

  ScratchDir dir;
  DecodeTables tables;
  FileList files;
  OutputList outputs;
  DecodeOptions options;
  ScriptedHost host;
  FakeClipboard clipboard;
  Random random{1};
  Allocator* alloc = &DefaultAllocator();
  LineSelectPrompter* lineSelect = nullptr;
  OperationUi* ui = nullptr;  // another dialog in place of `host`
  bool useClipboard = true;
  // Opens each listed input in place of the file itself (DecodeServices).
  std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> openInput;
  RunState run;
};

inline FilenameAnswer Reply(FilenameResult r, std::string dir = {}, std::string name = {}) {
  return FilenameAnswer{r, std::move(dir), std::move(name)};
}

}  // namespace korv::test
