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

std::string Say(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::string text = TerminalText(pattern);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const std::size_t n = static_cast<std::size_t>(next - '1');
    if (text[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
      out.append(*(args.begin() + n));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace korv
