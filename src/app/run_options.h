// SPDX-License-Identifier: MIT
// The options a decode run keeps from the settings, made in one place for the
// desktop program, the terminal and --list.
#pragma once

#include "app/settings.h"
#include "decode/decode_options.h"

namespace korv {

// What the settings say about decoding. The caller adds what belongs to the
// run at hand: the decode tables, the inputs, where outputs are listed, a
// clipboard source.
DecodeOptions DecodeOptionsFrom(const Settings& settings);

}  // namespace korv
