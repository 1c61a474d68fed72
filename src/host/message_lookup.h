// SPDX-License-Identifier: MIT
// How a text of the core is found in a catalogue of translations. Messages
// are built of fixed lines with names and paths between them ("Error opening
// output file:\n" + path), status lines of a fixed lead and a name
// ("Decoding: " + name). A text is looked up as a whole; failing that, line
// by line: each line as a whole; else its lead up to the first ": ", the
// rest of the line kept as it is; else, for a summary line, its lead up to
// the first "! " and each of the counts after it ("2 files written": the
// number kept, the words looked up); a title with its count ("Written (3)")
// by its title. Names and paths are never translated.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korv {

// `lookup(entry)` gives the translation of one catalogue entry, or nothing.
template <typename Lookup>
std::string TranslateMessage(std::string_view text, const Lookup& lookup) {
  if (std::optional<std::string> whole = lookup(text)) return *whole;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    const bool ended = nl != std::string_view::npos;
    const std::string_view line = text.substr(start, (ended ? nl + 1 : text.size()) - start);
    const std::string_view bare = ended ? line.substr(0, line.size() - 1) : line;
    start += line.size();
    if (std::optional<std::string> t = lookup(line)) {
      out += *t;
      continue;
    }
    if (std::optional<std::string> t = ended ? lookup(bare) : std::nullopt) {
      out += *t;
      out += '\n';
      continue;
    }
    // "Written (3)": a title and its count.
    if (const std::size_t open = bare.rfind(" (");
        open != std::string_view::npos && bare.size() > open + 3 && bare.back() == ')' &&
        bare.substr(open + 2, bare.size() - open - 3).find_first_not_of("0123456789") ==
            std::string_view::npos) {
      if (std::optional<std::string> t = lookup(bare.substr(0, open))) {
        out += *t;
        out += line.substr(open);
        continue;
      }
    }
    const std::size_t colon = bare.find(": ");
    std::optional<std::string> lead =
        colon == std::string_view::npos ? std::nullopt : lookup(bare.substr(0, colon + 2));
    if (lead) {
      out += *lead;
      out += line.substr(colon + 2);
      continue;
    }
    // "Decode Operation Ended! 2 files written, 1 section skipped": the lead,
    // then each count with its words.
    const std::size_t bang = bare.find("! ");
    lead = bang == std::string_view::npos ? std::nullopt : lookup(bare.substr(0, bang + 1));
    if (!lead) {
      out += line;
      continue;
    }
    out += *lead;
    out += ' ';
    std::string_view counts = bare.substr(bang + 2);
    for (bool first = true; !counts.empty(); first = false) {
      const std::size_t comma = counts.find(", ");
      const std::string_view piece = counts.substr(0, comma);
      counts = comma == std::string_view::npos ? std::string_view() : counts.substr(comma + 2);
      if (!first) out += ", ";
      const std::size_t digits = piece.find_first_not_of("0123456789");
      std::optional<std::string> said;
      if (digits != 0 && digits != std::string_view::npos && piece[digits] == ' ')
        said = lookup(piece.substr(digits + 1));
      if (said) {
        out += piece.substr(0, digits + 1);
        out += *said;
      } else {
        said = lookup(piece);
        out += said ? *said : std::string(piece);
      }
    }
    if (ended) out += '\n';
  }
  return out;
}

}  // namespace korv
