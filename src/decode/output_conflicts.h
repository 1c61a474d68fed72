// SPDX-License-Identifier: MIT
// Settles the output path of one section: default directory, naming prompt,
// probe, and the prompts for an existing file, a join or a bad path.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decode_context.h"
#include "decode/naming_policy.h"
#include "platform/file_error.h"

namespace korv {

enum class ResolveResult : uint8_t { Skip = 0, Go = 1, Abort = 2 };

// What becomes of a section's bytes: a file of their own, or the end of a
// join target.
enum class OutputAction : uint8_t { NewFile, Append };

// `path` in: directory + name from the scanner (or the join target's path);
// out: the path to write. `action` may turn from Append into NewFile, never
// the other way.
[[nodiscard]] ResolveResult ResolveOutputName(DecodeContext& ctx, std::string& path,
                                              OutputAction& action);

// The second half of ResolveOutputName, for a path already named: the probe
// and the prompts for an existing file, a join or a bad path.
[[nodiscard]] ResolveResult SettleOutputName(DecodeContext& ctx, std::string& path,
                                             OutputAction& action);

// The probe takes the directory of the last output to exist without looking.
// When an output can't be made there (FileNotFound), this forgets it and
// returns true if it was that directory: the path is then settled again.
bool ForgetOutputDirectory(DecodeContext& ctx, const std::string& dir);

}  // namespace korv
