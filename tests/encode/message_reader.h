// SPDX-License-Identifier: MIT
// Reads back a message written by the encode operation: finds the boundary,
// walks the parts and decodes each body with our own decoders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/decode_tables.h"
#include "codecs/uuxx.h"
#include "codecs/yenc.h"
#include "host/codec_host.h"
#include "platform/output.h"
#include "platform/text_input.h"
#include "support/scripted_host.h"

namespace korv::test {

// Parses an encoded message held in memory back into names and bytes, so that a test can compare
// them with what went in. ReadMessage takes the boundary from the header, then alternates between
// reading a part's headers and handing the same input to the decoder for the format. The line
// reader and the decoders share that one input, so parts come out in file order, and a decoder
// must leave the next boundary line unread. Nothing is thrown or reported here: callers see an
// empty boundary, too few parts or closed left false.
struct DecodedPart {
  std::string name;   // from the disposition line
  std::string bytes;  // the decoded body
};

struct DecodedMessage {
  std::string boundary;  // without "qz"
  std::vector<DecodedPart> parts;
  bool closed = false;  // the closing boundary line was seen
};

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

inline DecodedMessage ReadMessage(const std::string& text, CodeFormat format) {
  DecodeTables tables;
  BuildDecodeTables(tables);
  DecodedMessage message;
  TextInput input(4096);
  input.Attach(std::make_unique<MemorySource>(text));
  std::string line;
  const std::string typeLead = "Content-Type: multipart/mixed; boundary=\"qz";
  while (input.ReadLine(line)) {
    // The lead ends in "qz", so a line that also ends in a quote is longer than the lead and the
    // length below can't wrap: boundary="qzAB" gives AB.
    if (StartsWith(line, typeLead.c_str()) && line.back() == '"') {
      message.boundary = line.substr(typeLead.size(), line.size() - typeLead.size() - 1);
      break;
    }
  }
  if (message.boundary.empty()) return message;
  const std::string partLine = "--qz" + message.boundary;
  const std::string closeLine = partLine + "--";
  const std::string nameLead = "Content-Disposition: attachment; filename=\"";
  while (input.ReadLine(line)) {
    // Both lines are compared whole, since with boundary AB the part line --qzAB is also the
    // beginning of the closing line --qzAB--.
    if (line == closeLine) {
      message.closed = true;
      break;
    }
    if (line != partLine) continue;
    DecodedPart part;
    while (input.ReadLine(line) && !line.empty()) {
      // The name is taken as it stands between the quotes. A name written in another form, such as
      // filename*=, leaves the field empty.
      if (StartsWith(line, nameLead.c_str()))
        part.name = line.substr(nameLead.size(), line.size() - nameLead.size() - 1);
    }
    // The decoders start at the first data line, after their own begin line.
    const char* begin = format == CodeFormat::UU || format == CodeFormat::XX ? "begin "
                        : format == CodeFormat::BtoA                         ? "xbtoa Begin"
                        : format == CodeFormat::BinHex ? "(This file must be converted with BinHex"
                                                       : nullptr;
    // If the begin line never comes, this reads to the end of the input and the decoder finds
    // nothing left.
    if (begin) {
      while (input.ReadLine(line) && !StartsWith(line, begin)) {
      }
    }
    ScriptedHost host;
    RunState state;
    CodecHost codecHost(host, state);
    MemoryOutput out;
    switch (format) {
      case CodeFormat::MIME:
        DecodeBase64(input, out, tables.base64, codecHost);
        break;
      case CodeFormat::UU:
        DecodeUuXx(input, out, tables.uu, codecHost);
        break;
      case CodeFormat::XX:
        DecodeUuXx(input, out, tables.xx, codecHost);
        break;
      case CodeFormat::BtoA:
        DecodeBtoa(input, out, false, codecHost);
        break;
      case CodeFormat::BinHex:
        DecodeBinHex(input, out, tables.binhex, codecHost);
        break;
      case CodeFormat::Yenc:
        DecodeYenc(input, out, codecHost);  // reads its own "=ybegin" line
        break;
    }
    part.bytes = std::move(out.bytes);
    message.parts.push_back(std::move(part));
  }
  return message;
}

}  // namespace korv::test
