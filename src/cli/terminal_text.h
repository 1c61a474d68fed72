// SPDX-License-Identifier: MIT
// Text from outside (file names, lines of input) made safe to print on a
// terminal: nothing in it can move the cursor, change colours, retitle the
// window or reorder what is shown.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// Control characters, DEL, C1 controls and the bidirectional formatting
// characters (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) and the
// line and paragraph separators come out as \n, \t, \r, \e, \xNN or \uNNNN;
// so do bytes that are not valid UTF-8. Everything else is kept.
std::string EscapeForTerminal(std::string_view text);

}  // namespace korv
