// SPDX-License-Identifier: MIT
// The command line's grammar, written once: every slash switch, the letters
// that may follow it and the GNU long option that means the same, with the
// words its values are spelt with. The parsers of the text form and of the
// program's arguments, the usage checks and the bash completion all read
// these rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

enum class CommandLineOperation { None, Decode, Encode };

// What the switches of one command line set for its run; a field left
// unset keeps the stored setting.
struct SwitchSettings {
  std::optional<int32_t> fastDecode;  // Settings::FastDec
  std::optional<uint8_t> decodeMode;  // Settings::DecMode
  std::optional<int32_t> encodeMode;  // Settings::EncMode
  std::optional<int32_t> codeForm;    // Settings::CodeForm
  std::optional<int32_t> closeDialog;
  std::optional<int32_t> showOutput;
  std::optional<int32_t> syncOutputs;
  std::optional<int32_t> priority;
  // Set by long options of their own (--tnef-body, --no-containers).
  std::optional<int32_t> tnefBody;
  std::optional<int32_t> keepContainers;

  bool operator==(const SwitchSettings&) const = default;
};

struct SwitchRow {
  std::string_view name;  // "/PRI-", in capitals; matched in any case
  // The letters that may follow, each standing for the value at its index;
  // "formats": the format table's switch letters.
  std::string_view letters;
  // Offered (in the usage and the completion) only with a letter; alone it
  // is still taken, and changes nothing.
  bool letterNeeded;
  // The long option whose values are these letters' ("--priority"), and the
  // values' words in the letters' order; empty where no option takes them.
  std::string_view longName;
  std::span<const std::string_view> words;
};

// Every switch, the decode switches first, in the order they are looked for.
std::span<const SwitchRow> SwitchTable();
// The decode switches: "/D", "/FD", "/ND".
std::span<const SwitchRow> DecodeSwitches();

// The letters of a row ("formats" expanded).
std::string SwitchLetters(const SwitchRow& row);

// True when `arg` is exactly one of the switches (any case).
bool IsSwitch(std::string_view arg);

// Reads the switches out of `text` (the part of a command line before its
// file names; the words need not be apart): the operation (a decode switch
// wins over /E; None when neither is there) and the settings they give.
CommandLineOperation ReadSwitches(std::string_view text, SwitchSettings& settings);

// A long option of the terminal and the desktop program alike.
struct LongOption {
  enum class Value : uint8_t { None, Optional, Required };
  std::string_view name;  // "--format"
  Value value;
  // The words its value may be; empty: any text (or, for --format, the
  // format table's option names).
  std::span<const std::string_view> words;
};

std::span<const LongOption> LongOptions();

// The words a long option's value may be: its own, or the format names.
std::vector<std::string> LongOptionWords(const LongOption& option);

// The letter that `word` stands for after `row`'s switch ("idle" -> 'I');
// 0 when it stands for none.
char LetterForWord(const SwitchRow& row, std::string_view word);

// The row of a switch by its name ("/E").
const SwitchRow& SwitchNamed(std::string_view name);

}  // namespace korv
