// SPDX-License-Identifier: MIT
// Settles the output path of one section: default directory, naming prompt,
// probe, and the prompts for an existing file, a join or a bad path.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decode_context.h"
#include "platform/file_error.h"

namespace korv {

enum class ResolveResult : uint8_t { Skip = 0, Go = 1, Abort = 2 };

// `path` in: directory + name from the scanner (or the join target's path);
// out: the path to write. `state` 1 = new file, 2 = append to a join target;
// it may turn from 2 into 1, never the other way.
[[nodiscard]] ResolveResult ResolveOutputName(DecodeContext& ctx, std::string& path, int& state);

// The conflict prompt text for a probe outcome (None = the file exists).
const char* ProbePromptText(FileCause cause);

}  // namespace korv
