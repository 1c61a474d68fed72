// SPDX-License-Identifier: MIT
#include "cli/terminal_language.h"

#include "host/message_lookup.h"
#include "platform/message_catalogue.h"

namespace korv {

std::string CoreMessage(std::string_view text) {
  return TranslateMessage(
      text, [](std::string_view entry) { return CatalogueEntry("korv::core", entry); });
}

std::string TerminalText(std::string_view text) {
  return CatalogueEntry("korv::terminal", text).value_or(std::string(text));
}

}  // namespace korv
