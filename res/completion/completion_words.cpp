// SPDX-License-Identifier: MIT
// Writes the bash completion from its template, with its word lists filled
// in from the program's own tables, so that completion offers what the
// command line accepts.
//   completion_words TEMPLATE OUTPUT
// @FORMATS@ becomes the --format names, @SWITCHES@ every complete switch,
// @LONGOPTIONS@ every long option (one a line, "=" after those taking a
// value), @ENCODES@, @DETECTS@ and @PRIORITIES@ the values of --encode,
// --detect and --priority.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/command_switches.h"

namespace {

const korv::LongOption& Option(std::string_view name) {
  for (const korv::LongOption& option : korv::LongOptions())
    if (option.name == name) return option;
  std::cerr << "completion_words: no option " << name << "\n";
  std::exit(1);
}

std::string Words(std::string_view option) {
  std::string words;
  for (const std::string& w : korv::LongOptionWords(Option(option)))
    words += (words.empty() ? "" : " ") + w;
  return words;
}

// Every switch with each letter that may follow it; those that need their
// letter ("/CF-", "/PRI-") not alone.
std::string SwitchNames() {
  std::string words;
  auto add = [&](const std::string& name) { words += (words.empty() ? "" : " ") + name; };
  for (const korv::SwitchRow& row : korv::SwitchTable()) {
    if (!row.letterNeeded) add(std::string(row.name));
    for (char c : korv::SwitchLetters(row)) add(std::string(row.name) + c);
  }
  return words;
}

// One a line: "--decode", "--format=", and both for an optional value.
std::string LongOptionNames() {
  std::string lines;
  auto add = [&](const std::string& word) { lines += (lines.empty() ? "" : "\n") + word; };
  for (const korv::LongOption& option : korv::LongOptions()) {
    const std::string name(option.name);
    if (option.value != korv::LongOption::Value::Required) add(name);
    if (option.value != korv::LongOption::Value::None) add(name + "=");
  }
  return lines;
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
  Replace(out, "@FORMATS@", Words("--format"));
  Replace(out, "@SWITCHES@", SwitchNames());
  Replace(out, "@LONGOPTIONS@", LongOptionNames());
  Replace(out, "@ENCODES@", Words("--encode"));
  Replace(out, "@DETECTS@", Words("--detect"));
  Replace(out, "@PRIORITIES@", Words("--priority"));
  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  file.close();
  if (!file) {
    std::cerr << "completion_words: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
