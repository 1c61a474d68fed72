// SPDX-License-Identifier: MIT
// Names of encoded output files: the default name for an input, and the
// prompts with which the user confirms or changes an output path.
#pragma once

#include <cstdint>
#include <string>

#include "encode/encode_options.h"
#include "host/filename_prompt.h"
#include "host/message.h"

namespace korv {

// Proceed: the path was free when tested, so the output is created only if it
// still is; Replace: the user confirmed replacing the file there.
enum class EncodeChoice : uint8_t { Skip = 0, Proceed = 1, Abort = 2, Replace = 3 };

// ".mme", ".uue", ".xxe", ".b2a" or ".hqx".
std::string_view EncodeExtension(CodeFormat format);

// The directory, the name without its last extension, and the extension of
// `format`; an empty name gives the directory alone.
std::string DefaultEncodeName(const std::string& directory, const std::string& name,
                              CodeFormat format);

// Settles `path` (in: the default output path; out: the path to write). Puts
// it into options.DefaultDirectory when that is set, asks for the name unless
// options.UseDefaultFilename is set, and prompts again while the path is taken
// or unusable. A path naming one of options.Files is never accepted for
// overwriting. Proceed or Replace: write to `path`.
[[nodiscard]] EncodeChoice ChooseEncodeOutput(std::string& path, const EncodeOptions& options,
                                              FilenamePrompter& filenames, MessageHost& messages);

}  // namespace korv
