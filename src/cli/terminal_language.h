// SPDX-License-Identifier: MIT
// The terminal's texts in the user's language, from the program's catalogue
// (platform/message_catalogue.h); a text the catalogue lacks stays as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korv {

// A message, caption or status line of the core, with its names and paths.
std::string CoreMessage(std::string_view text);
// One of the terminal's own fixed texts.
std::string TerminalText(std::string_view text);
// A note of the terminal or the core, often built of names and fixed words:
// looked up whole; else its fixed lead ("no attachment in " + path), the
// rest kept; else after a name and ": " ("box: no new message") the rest
// looked up the same way. Names and paths are never translated.
std::string NoteText(std::string_view text);
// The usage text (--help) in the user's language: by its paragraphs, and
// within one that is not in the catalogue by its entries (a line and the
// more deeply indented lines under it), so that a paragraph or an option
// added later stays readable in English beside the translated rest.
std::string LocalizedUsage(std::string_view usage);
// One of the terminal's own texts with names or numbers in it: `pattern` in
// the user's language, each %1, %2 ... replaced by the argument of its place.
std::string Say(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace korv
