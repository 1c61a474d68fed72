// SPDX-License-Identifier: MIT
#include "cli/terminal_language.h"

#include <optional>

#include "host/message_lookup.h"
#include "platform/message_catalogue.h"

namespace korv {

// Looks texts up in the program's message catalogue and falls back to the text as given when an
// entry is missing. Fixed texts are looked up whole, while notes built around a name are split so
// that only their fixed words are looked up. The usage text is taken apart by paragraphs and then
// by entries, and patterns are translated before their arguments are put in. Nothing is kept
// between calls.
std::string CoreMessage(std::string_view text) {
  return TranslateMessage(
      text, [](std::string_view entry) { return CatalogueEntry("korv::core", entry); });
}

std::string TerminalText(std::string_view text) {
  return CatalogueEntry("korv::terminal", text).value_or(std::string(text));
}

namespace {

// `text` whole, or a fixed lead of up to a few words (its catalogue entry
// ends with the blank before the name) and the rest as it is.
std::optional<std::string> WithLead(std::string_view text) {
  if (std::optional<std::string> whole = CatalogueEntry("korv::terminal", text)) return whole;
  std::size_t blank = 0;
  // Tries ever longer leads and takes the first with an entry: for "no attachment in a.txt" these
  // are "no ", "no attachment " and "no attachment in ". After twelve words it gives up.
  for (int words = 0; words < 12; ++words) {
    blank = text.find(' ', blank);
    if (blank == std::string_view::npos) break;
    ++blank;
    if (std::optional<std::string> lead = CatalogueEntry("korv::terminal", text.substr(0, blank)))
      return *lead + std::string(text.substr(blank));
  }
  return std::nullopt;
}

}  // namespace

std::string NoteText(std::string_view text) {
  if (std::optional<std::string> said = WithLead(text)) return *said;
  // A later ": " is tried when the rest after an earlier one is unknown, so "a: b: no new message"
  // still gets its last part translated.
  for (std::size_t colon = text.find(": "); colon != std::string_view::npos;
       colon = text.find(": ", colon + 2)) {
    if (std::optional<std::string> rest = WithLead(text.substr(colon + 2)))
      return std::string(text.substr(0, colon + 2)) + *rest;
  }
  return std::string(text);
}

std::string LocalizedUsage(std::string_view usage) {
  std::string out;
  std::size_t start = 0;
  while (start <= usage.size()) {
    const std::size_t gap = usage.find("\n\n", start);
    const std::size_t end = gap == std::string_view::npos ? usage.size() : gap;
    const std::string_view block = usage.substr(start, end - start);
    // Testing start as well keeps the separator when the first paragraph is empty and out has
    // nothing in it yet.
    if (!out.empty() || start > 0) out += "\n\n";
    if (std::optional<std::string> whole = CatalogueEntry("korv::terminal", block)) {
      out += *whole;
    } else {
      // Entries: a line, and the lines under it indented further than two blanks.
      std::size_t at = 0;
      bool first = true;
      while (at < block.size()) {
        std::size_t stop = block.find('\n', at);
        while (stop != std::string_view::npos && block.substr(stop + 1, 3) == "   ")
          stop = block.find('\n', stop + 1);
        const std::size_t entryEnd = stop == std::string_view::npos ? block.size() : stop;
        if (!first) out += '\n';
        out += TerminalText(block.substr(at, entryEnd - at));
        first = false;
        at = entryEnd + 1;
      }
      // The loop drops a newline that ends the block, so it is put back here.
      if (!block.empty() && block.back() == '\n') out += '\n';
    }
    if (gap == std::string_view::npos) break;
    start = gap + 2;
  }
  return out;
}

std::string Say(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::string text = TerminalText(pattern);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // A character below '1' wraps to a huge number, but the range test on next keeps it from being
    // used. With two arguments "%3" stays as written, and an inserted argument is not searched for
    // places again.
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
