// SPDX-License-Identifier: MIT
// Runs one codec over a file with a user interface that shows nothing, so that
// timing the process times the codec and its reads and writes.
//
//   korv_codec_bench MODE INPUT OUTPUT
//
// Decoding modes read a mail message (the body after the first blank line), a
// uuencoded file (the lines after "begin ") or a yEnc file (from its =ybegin
// line); encoding modes read any file.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/base64.h"
#include "codecs/decode_tables.h"
#include "codecs/fast_decoders.h"
#include "codecs/uuxx.h"
#include "codecs/yenc.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace {

using namespace korv;

class NullUi final : public OperationUi {
 public:
  void Attach(RunState*) override {}
  void SetStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void PumpMessages() override {}
  void Repaint() override {}
  void OperationFinished(std::string_view) override {}
  Answer ShowMessage(const Message& m) override {
    std::fprintf(stderr, "%s %s\n", m.caption.c_str(), m.text.c_str());
    return Answer::Ok;
  }
};

using Decoder = void (*)(TextInput&, Output&, const DecodeTable&, CodecHost&);

struct Mode {
  const char* name;
  Decoder decoder;  // null for the encoders
  bool mime;        // Base64 (body after the headers) or UU
};

constexpr Mode kModes[] = {
    {"decode-base64", DecodeBase64, true}, {"decode-base64-fast", DecodeBase64Fast, true},
    {"decode-uu", DecodeUuXx, false},      {"decode-uu-fast", DecodeUuXxFast, false},
    {"encode-base64", nullptr, true},      {"encode-uu", nullptr, false},
};

// Leaves the input at the first data line: after the header's blank line, or
// after the "begin " line.
bool FindSection(TextInput& in, bool mime) {
  std::string line;
  while (in.ReadLine(line)) {
    if (mime ? line.empty() : line.rfind("begin ", 0) == 0) return true;
  }
  return false;
}

int Usage() {
  std::fprintf(stderr, "usage: korv_codec_bench MODE INPUT OUTPUT\nmodes:");
  for (const Mode& m : kModes) std::fprintf(stderr, " %s", m.name);
  std::fprintf(stderr, " decode-yenc encode-yenc\n");
  return 2;
}

// yEnc has its own calls: its decoder needs no table and checks its CRC.
int RunYenc(bool decode, const char* from, const char* to, CodecHost& host) {
  FileOutput out;
  if (out.Open(to, OpenMode::CreateTruncate) != FileCause::None) {
    std::fprintf(stderr, "cannot create %s\n", to);
    return 1;
  }
  if (decode) {
    TextInput in;
    if (in.Open(from) != FileCause::None) {
      std::fprintf(stderr, "cannot read %s\n", from);
      return 1;
    }
    DecodeYenc(in, out, host);
  } else {
    BinaryInput in;
    if (in.Open(from) != FileCause::None) {
      std::fprintf(stderr, "cannot read %s\n", from);
      return 1;
    }
    EncodeYenc(in, out, "payload.bin", host);
  }
  if (!out.Close()) {
    std::fprintf(stderr, "cannot write %s\n", to);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string_view name = argv[1];
  if (name == "decode-yenc" || name == "encode-yenc") {
    NullUi ui;
    RunState run;
    CodecHost host(ui, run);
    return RunYenc(name == "decode-yenc", argv[2], argv[3], host);
  }
  const Mode* mode = nullptr;
  for (const Mode& m : kModes)
    if (std::strcmp(argv[1], m.name) == 0) mode = &m;
  if (mode == nullptr) return Usage();

  NullUi ui;
  RunState run;
  CodecHost host(ui, run);
  FileOutput out;
  if (out.Open(argv[3], OpenMode::CreateTruncate) != FileCause::None) {
    std::fprintf(stderr, "cannot create %s\n", argv[3]);
    return 1;
  }

  if (mode->decoder != nullptr) {
    DecodeTables tables;
    BuildDecodeTables(tables);
    TextInput in;
    if (in.Open(argv[2]) != FileCause::None || !FindSection(in, mode->mime)) {
      std::fprintf(stderr, "no section in %s\n", argv[2]);
      return 1;
    }
    mode->decoder(in, out, mode->mime ? tables.base64 : tables.uu, host);
  } else {
    BinaryInput in;
    if (in.Open(argv[2]) != FileCause::None) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    if (mode->mime)
      EncodeBase64(in, out, host);
    else
      EncodeUuXx(in, out, "payload.bin", CodeFormat::UU, host);
  }
  if (!out.Close()) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
