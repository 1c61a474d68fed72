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
                       LineSelectPrompter* lineSelect = nullptr, DecodeOptions options = {})
      : ctx(WithTables(tables, detect, options), host, host, lineSelect) {
    ctx.input = std::make_unique<TextInput>(16);  // small, so reads cross buffer ends
    ctx.input->Attach(std::make_unique<MemorySource>(std::move(text)));
    ctx.inputTitle = "in.txt";
  }

  // The line the input is at, or "<eof>".
  std::string NextLine() {
    std::string line;
    return ctx.input->ReadLine(line) ? line : "<eof>";
  }

  // The run's options, fixed before the context is made: the fixture's tables
  // and detection over `options`.
  static DecodeOptions WithTables(DecodeTables& tables, DetectMode detect, DecodeOptions options) {
    BuildDecodeTables(tables);
    options.tables = &tables;
    options.Detect = detect;
    return options;
  }

  DecodeTables tables;
  test::ScriptedHost host;
  DecodeContext ctx;
};

}  // namespace korv
