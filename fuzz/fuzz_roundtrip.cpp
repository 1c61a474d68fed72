// SPDX-License-Identifier: MIT
// Encoding then decoding is the identity for every format. The first input
// byte picks the format; the rest is the file.
#include <cstdlib>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/fast_decoders.h"
#include "codecs/uuxx.h"
#include "fuzz_host.h"

using namespace korv;

namespace {
std::string Encode(int format, const std::string& payload) {
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(payload));
  MemoryOutput out;
  switch (format) {
    case 0:
      EncodeBase64(in, out, host);
      break;
    case 1:
      EncodeUuXx(in, out, "f", CodeFormat::UU, host);
      break;
    case 2:
      EncodeUuXx(in, out, "f", CodeFormat::XX, host);
      break;
    case 3:
      EncodeBtoa(in, out, "f", host);
      break;
    default:
      EncodeBinHex(in, out, "f", host);
      break;
  }
  return out.bytes;
}

// The decoders start at the first data line: drop the begin line the
// encoders write for every format but Base64.
std::string Decode(int format, const std::string& text, bool fast) {
  static DecodeTables tables = [] {
    DecodeTables t;
    BuildDecodeTables(t);
    return t;
  }();
  QuietUi ui;
  RunState state;
  CodecHost host(ui, state);
  std::string body = format == 0 ? text : text.substr(text.find('\n') + 1);
  auto in = TextOf(body);
  MemoryOutput out;
  switch (format) {
    case 0:
      (fast ? DecodeBase64Fast : DecodeBase64)(*in, out, tables.base64, host);
      break;
    case 1:
      (fast ? DecodeUuXxFast : DecodeUuXx)(*in, out, tables.uu, host);
      break;
    case 2:
      (fast ? DecodeUuXxFast : DecodeUuXx)(*in, out, tables.xx, host);
      break;
    case 3:
      DecodeBtoa(*in, out, false, host);
      break;
    default:
      DecodeBinHex(*in, out, tables.binhex, host);
      break;
  }
  return out.bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int format = data[0] % 5;
  std::string payload = AsText(data + 1, size - 1);
  std::string text = Encode(format, payload);
  if (Decode(format, text, false) != payload) std::abort();
  if (format <= 2 && Decode(format, text, true) != payload) std::abort();
  return 0;
}
