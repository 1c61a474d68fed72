// SPDX-License-Identifier: MIT
// A quiet host for fuzzing: answers every question with its first button and
// records nothing, so memory stays small over millions of runs.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "codecs/decode_tables.h"
#include "decode/decode_context.h"
#include "decode/decode_options.h"
#include "host/codec_host.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

class QuietUi : public OperationUi, public FilenamePrompter {
 public:
  void Attach(RunState* state) override { state_ = state; }
  void SetStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void PumpMessages() override {}
  void Repaint() override {}
  void OperationFinished(std::string_view) override {}
  Answer ShowMessage(const Message& m) override {
    return m.buttons == Buttons::Ok || m.buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
  }
  FilenameAnswer AskFilename(const FilenameRequest&) override { return {}; }

 private:
  RunState* state_ = nullptr;
};

inline std::string AsText(const uint8_t* data, size_t size) {
  return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// The text in lines of `width` characters, with CR LF or LF as its first
// byte says.
inline std::string Cut(const std::string& text, size_t width) {
  const char* end = !text.empty() && (text[0] & 1) ? "\r\n" : "\n";
  std::string out;
  for (size_t at = 0; at < text.size(); at += width) out += text.substr(at, width) + end;
  return out;
}

inline std::unique_ptr<TextInput> TextOf(const std::string& text, size_t bufferSize = 4096) {
  auto in = std::make_unique<TextInput>(bufferSize);
  in->Attach(std::make_unique<MemorySource>(text));
  return in;
}

// The decode tables, built once per process.
// What one decoder call made of a text: the bytes out and where it left the input.
struct DecodeResult {
  std::string bytes;
  uint64_t position = 0;
  bool operator==(const DecodeResult&) const = default;
};

// Runs `decode(input, output, host)` over `text` read `bufferSize` bytes at a time.
template <typename Decoder>
DecodeResult RunDecoder(const std::string& text, size_t bufferSize, Decoder decode) {
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  auto in = TextOf(text, bufferSize);
  MemoryOutput out;
  decode(*in, out, host);
  return {out.bytes, in->Tell()};
}

inline const DecodeTables& FuzzTables() {
  static const DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  return tables;
}

// What the scanner and the detection need of a decode operation, over a text
// held in memory.
struct ScanRig {
  explicit ScanRig(DecodeOptions o) : options(WithTables(o)), ctx(options, ui, ui, nullptr) {}

  static DecodeOptions WithTables(DecodeOptions o) {
    o.tables = &FuzzTables();
    return o;
  }

  QuietUi ui;
  DecodeOptions options;
  DecodeContext ctx;
};

// A private directory for the whole fuzzing process, removed at exit. Each
// run makes what it needs below it and clears it again.
class FuzzDir {
 public:
  FuzzDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korv-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl + "/";
  }
  ~FuzzDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& FuzzRoot() {
  static const FuzzDir dir;
  return dir.Path();
}

}  // namespace korv
