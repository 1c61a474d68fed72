// SPDX-License-Identifier: MIT
// The terminal in the user's language: the C library's own messages (those
// strerror gives) and the program's catalogue, as LC_ALL, LC_MESSAGES, LANG
// and LANGUAGE choose. Numbers, dates and sorting stay those of the C
// locale, so that output a script reads does not change with the language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv {

// Sets the language of messages and the character set from the environment
// and opens the program's catalogue: beside the program in a build tree,
// else in the data directory it is installed with.
void UseUsersLanguage();

// The translation of one catalogue entry under `context`, or nothing.
std::optional<std::string> CatalogueEntry(const char* context, std::string_view text);

}  // namespace korv
