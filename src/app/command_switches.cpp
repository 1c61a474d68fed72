// SPDX-License-Identifier: MIT
#include "app/command_switches.h"

#include <array>

#include "codecs/format_table.h"

namespace korv {

namespace {

// Holds constant tables of slash switches and long options, plus the lookups that search them.
// ReadSwitches uppercases the text, finds each switch as a substring with After, and turns the
// character behind it into a value with LetterValue. IsSwitch applies the same letter test to one
// whole argument. The tables are constant and the only output besides return values is the
// caller's SwitchSettings, so calls need no particular order. A row whose letters equal the marker
// below takes its letters from the format table instead.
constexpr std::string_view kFormats = "formats";

// Word order must match the letters of the rows using it: LetterForWord pairs them by index, so
// "contents" at 1 gives '2' from "12M".
constexpr std::array<std::string_view, 3> kDetectWords = {"header", "contents", "manual"};
constexpr std::array<std::string_view, 2> kEncodeWords = {"single", "multi"};
constexpr std::array<std::string_view, 7> kPriorityWords = {
    "idle", "lowest", "below-normal", "normal", "above-normal", "highest", "time-critical"};

// Row order matters: DecodeSwitches takes the first three rows, and SwitchNamed falls back to the
// first. Letter order matters too, since the index is the stored value: 'A' in "ILBNAHT" gives
// priority 4.
constexpr SwitchRow kRows[] = {
    {"/D", "12M", false, "--detect", kDetectWords},
    {"/FD", "12M", false, "--detect", kDetectWords},
    {"/ND", "12M", false, "--detect", kDetectWords},
    {"/E", "SM", false, "--encode", kEncodeWords},
    {"/CF-", kFormats, true, "--format", {}},
    {"/CDLG", "", false, "", {}},
    {"/NCDLG", "", false, "", {}},
    {"/SRES", "", false, "", {}},
    {"/NRES", "", false, "", {}},
    {"/NSYNC", "", false, "", {}},
    {"/SYNC", "", false, "", {}},
    {"/PRI-", "ILBNAHT", true, "--priority", kPriorityWords},
};

constexpr LongOption kLong[] = {
    {"--all", LongOption::Value::None, {}},
    {"--ca-file", LongOption::Value::Required, {}},
    {"--cc", LongOption::Value::Required, {}},
    {"--console", LongOption::Value::None, {}},
    {"--decode", LongOption::Value::None, {}},
    {"--detect", LongOption::Value::Required, kDetectWords},
    {"--encode", LongOption::Value::Optional, kEncodeWords},
    {"--fast", LongOption::Value::None, {}},
    {"--format", LongOption::Value::Required, {}},
    {"--from", LongOption::Value::Required, {}},
    {"--help", LongOption::Value::None, {}},
    {"--imap-search", LongOption::Value::Required, {}},
    {"--insecure", LongOption::Value::None, {}},
    {"--list", LongOption::Value::None, {}},
    {"--no-containers", LongOption::Value::None, {}},
    {"--output-dir", LongOption::Value::Required, {}},
    {"--password-command", LongOption::Value::Required, {}},
    {"--priority", LongOption::Value::Required, kPriorityWords},
    {"--quiet", LongOption::Value::None, {}},
    {"--recursive", LongOption::Value::None, {}},
    {"--show-output", LongOption::Value::None, {}},
    {"--stdout", LongOption::Value::None, {}},
    {"--subject", LongOption::Value::Required, {}},
    {"--sync", LongOption::Value::None, {}},
    {"--timeout", LongOption::Value::Required, {}},
    {"--tnef-body", LongOption::Value::None, {}},
    {"--to", LongOption::Value::Required, {}},
    {"--verbose", LongOption::Value::None, {}},
    {"--version", LongOption::Value::None, {}},
};

// Only ASCII letters change, whatever the locale, so bytes of multi-byte characters pass through
// and the length stays the same.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = Upper(c);
  return u;
}

// The character after the first `sw` in `text`: 0 when the switch ends the
// text, -1 when it isn't there.
int After(const std::string& text, std::string_view sw) {
  auto p = text.find(sw);
  if (p == std::string::npos) return -1;
  p += sw.size();
  // The cast keeps bytes above 127 positive; as a signed char, 0xFF would look like the -1 for a
  // missing switch.
  return p < text.size() ? static_cast<unsigned char>(text[p]) : 0;
}

// The value a row's letter stands for: its index among the letters (for
// /CF- the format it picks), or nullopt.
std::optional<int32_t> LetterValue(const SwitchRow& row, int c) {
  // Covers both a missing switch (-1) and one that ends the text (0).
  if (c <= 0) return std::nullopt;
  if (row.letters == kFormats) {
    const FormatRow* format = FormatBySwitchLetter(static_cast<char>(c));
    if (!format) return std::nullopt;
    return static_cast<int32_t>(format->format);
  }
  // Rows with empty letters find nothing here, so those switches never carry a value.
  const auto at = row.letters.find(static_cast<char>(c));
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int32_t>(at);
}

}  // namespace

std::span<const SwitchRow> SwitchTable() { return kRows; }

std::span<const SwitchRow> DecodeSwitches() { return std::span(kRows).first(3); }

std::span<const LongOption> LongOptions() { return kLong; }

std::string SwitchLetters(const SwitchRow& row) {
  if (row.letters != kFormats) return std::string(row.letters);
  std::string letters;
  for (const FormatRow& f : FormatTable()) letters += f.switchLetter;
  return letters;
}

std::vector<std::string> LongOptionWords(const LongOption& option) {
  std::vector<std::string> words(option.words.begin(), option.words.end());
  if (option.name == "--format")
    for (const FormatRow& f : FormatTable()) words.emplace_back(f.optionName);
  return words;
}

char LetterForWord(const SwitchRow& row, std::string_view word) {
  // Indexes letters by the word's position, so a row must have at least as many letters as words.
  // The comparison is case-sensitive.
  for (std::size_t i = 0; i < row.words.size(); ++i)
    if (row.words[i] == word) return row.letters[i];
  if (row.letters == kFormats)
    if (const FormatRow* f = FormatByOptionName(word)) return f->switchLetter;
  return 0;
}

const SwitchRow& SwitchNamed(std::string_view name) {
  for (const SwitchRow& row : kRows)
    if (row.name == name) return row;
  // An unknown name, or one not in capitals, yields the "/D" row, so callers should pass names
  // from the table.
  return kRows[0];
}

bool IsSwitch(std::string_view arg) {
  const std::string a = Upper(arg);
  for (const SwitchRow& row : kRows) {
    if (a == row.name) return true;
    // Exactly one extra character is allowed: "/d1" passes, "/D12" does not. The optional is
    // tested for presence, so the value 0 of '1' still counts.
    if (a.size() == row.name.size() + 1 && a.starts_with(row.name) &&
        LetterValue(row, static_cast<unsigned char>(a.back())))
      return true;
  }
  return false;
}

CommandLineOperation ReadSwitches(std::string_view text, SwitchSettings& s) {
  const std::string u = Upper(text);
  auto found = [&](std::string_view name) { return After(u, name) >= 0; };
  // Only the first occurrence is read: in "/PRI-X /PRI-H" the X is no letter of the row, and the
  // priority stays unset.
  auto value = [&](std::string_view name) {
    return LetterValue(SwitchNamed(name), After(u, name));
  };

  // The operation is settled before any other switch is looked at; the
  // first decode switch of the table's order that is there is the one.
  CommandLineOperation op = CommandLineOperation::None;
  // With "/D /FD2" the "/D" row matches first, so neither fastDecode nor decodeMode is set; "/FD2"
  // alone sets them to 1 and 1.
  for (const SwitchRow& row : DecodeSwitches()) {
    const std::string_view sw = row.name;
    if (!found(sw)) continue;
    op = CommandLineOperation::Decode;
    if (sw == "/FD") s.fastDecode = 1;
    if (sw == "/ND") s.fastDecode = 0;
    if (auto mode = value(sw)) s.decodeMode = static_cast<uint8_t>(*mode);
    break;
  }
  if (op == CommandLineOperation::None && found("/E")) {
    op = CommandLineOperation::Encode;
    // "/ES" all files into one (1), "/EM" each file on its own (0).
    if (auto mode = value("/E")) s.encodeMode = *mode == 0 ? 1 : 0;
  }
  // Without an operation the settings are left untouched, even if the text holds other switches.
  if (op == CommandLineOperation::None) return op;

  if (auto format = value("/CF-")) s.codeForm = *format;
  // Of a pair, the first named wins when both are there.
  auto either = [&](std::string_view first, int32_t firstValue, std::string_view second,
                    std::optional<int32_t>& field) {
    if (found(first)) {
      field = firstValue;
    } else if (found(second)) {
      // The second name gives the opposite value: "/NCDLG" alone sets 0, "/SYNC" alone sets 1.
      // With neither, the field stays unset.
      field = firstValue == 0 ? 1 : 0;
    }
  };
  either("/CDLG", 1, "/NCDLG", s.closeDialog);
  either("/SRES", 1, "/NRES", s.showOutput);
  either("/NSYNC", 0, "/SYNC", s.syncOutputs);
  if (auto priority = value("/PRI-")) s.priority = *priority;
  return op;
}

}  // namespace korv
