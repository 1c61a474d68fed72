// SPDX-License-Identifier: MIT
// A decode context over text in memory, with a scripted host, for the scanner tests.
#pragma once

#include <memory>
#include <string>

#include "codecs/decode_tables.h"
#include "decode/decode_context.h"
#include "platform/byte_source.h"
#include "support/scripted_host.h"

namespace korv {

struct ScanFixture {
  explicit ScanFixture(std::string text, DetectMode detect = DetectMode::ByHeader,
                       LineSelectPrompter* lineSelect = nullptr)
      : ctx(DecodeOptions{}, host, host, lineSelect) {
    BuildDecodeTables(tables);
    ctx.options.tables = &tables;
    ctx.options.Detect = detect;
    ctx.input = std::make_unique<TextInput>(16);  // small, so reads cross buffer ends
    ctx.input->Attach(std::make_unique<MemorySource>(std::move(text)));
    ctx.inputTitle = "in.txt";
  }

  // The line the input is at, or "<eof>".
  std::string NextLine() {
    std::string line;
    return ctx.input->ReadLine(line) ? line : "<eof>";
  }

  DecodeTables tables;
  test::ScriptedHost host;
  DecodeContext ctx;
};

}  // namespace korv
