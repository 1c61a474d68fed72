// SPDX-License-Identifier: MIT
// Writes the bash completion from its template, with the format names and
// the switches filled in from the program's own tables, so that completion
// offers what the command line accepts.
//   completion_words TEMPLATE OUTPUT
// @FORMATS@ becomes the --format names, @SWITCHES@ every complete switch.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "codecs/format_table.h"

namespace {

std::string FormatNames() {
  std::string words;
  for (const korv::FormatRow& row : korv::FormatTable())
    words += (words.empty() ? "" : " ") + std::string(row.optionName);
  return words;
}

// Every switch the parser accepts: the bare ones and those with one letter
// or digit after them. "/CF-" and "/PRI-" alone need their letter.
std::string SwitchNames() {
  static constexpr const char* kStems[] = {"/D",     "/FD",   "/ND",   "/E",    "/CF-",   "/CDLG",
                                           "/NCDLG", "/SRES", "/NRES", "/SYNC", "/NSYNC", "/PRI-"};
  static constexpr std::string_view kLetters = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string words;
  auto add = [&](const std::string& name) {
    if (!korv::IsSwitch(name) || name.back() == '-') return;
    words += (words.empty() ? "" : " ") + name;
  };
  for (const char* stem : kStems) {
    add(stem);
    for (char c : kLetters) add(std::string(stem) + c);
  }
  return words;
}

void Replace(std::string& text, const std::string& key, const std::string& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: completion_words TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "completion_words: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string out = text.str();
  Replace(out, "@FORMATS@", FormatNames());
  Replace(out, "@SWITCHES@", SwitchNames());
  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  file.close();
  if (!file) {
    std::cerr << "completion_words: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
