// SPDX-License-Identifier: MIT
#include "app/command_arguments.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/files.h"

namespace korv {

namespace {

// Turns the argument list into one CommandArguments: what to do, which names, and a single run of
// slash switches. ParseArguments first walks the words, expanding shortened long options and
// sorting each word into names, plain fields or slash switches; many long options simply become
// the slash switch they stand for. Once all words are known, the decode options are folded into
// one switch, combinations that don't go together are refused, and ReadSwitches turns the joined
// text into the operation and settings. The first error ends the parse. The table helpers here
// compare ASCII upper case or exact names.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// "/D", "/FD2", "/ndm" ...: the decode switches.
bool IsDecodeSwitch(const std::string& sw) {
  // The table's names are matched as prefixes of the upper-cased word, so a mode letter after the
  // name doesn't matter: "/fd2" becomes "/FD2" and is found by "/FD".
  const std::string u = Upper(sw);
  for (const SwitchRow& row : DecodeSwitches())
    if (u.starts_with(row.name)) return true;
  return false;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Matches the whole name only, so a shortened option must have gone through FullOptionName first.
// Gives null when the table has no such name.
const LongOption* LongOptionNamed(std::string_view name) {
  for (const LongOption& option : LongOptions())
    if (option.name == name) return &option;
  return nullptr;
}

// `name` ("--dec") as the one long option it begins, or as it is when it
// is one, begins none, or begins several (`ambiguous` then lists them).
std::string FullOptionName(const std::string& name, std::string& ambiguous) {
  // An exact name returns at once, even when longer options begin with it too. Otherwise every
  // option beginning with the text is collected: with --decode and --detect in the table, "--de"
  // finds both, so `ambiguous` becomes " '--decode' '--detect'" and the name comes back
  // unexpanded. Each entry brings its own leading space, which is why the caller's message ends in
  // "possibilities:" without one.
  std::vector<std::string> matches;
  for (const LongOption& option : LongOptions()) {
    const std::string full(option.name);
    if (full == name) return name;
    if (full.starts_with(name)) matches.push_back(full);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.size() > 1)
    for (const std::string& m : matches) ambiguous += " '" + m + "'";
  return name;
}

// "invalid argument 'x' for '--detect' (header, contents, manual)".
std::string InvalidValue(const std::string& value, const LongOption& option) {
  std::string words;
  for (const std::string& w : LongOptionWords(option)) words += (words.empty() ? "" : ", ") + w;
  return "invalid argument " + Quote(value) + " for '" + std::string(option.name) + "' (" + words +
         ")";
}

}  // namespace

bool CommandArguments::TerminalOnly() const {
  return console || list || quiet || verbose || recursive || toStdout || !mail.Empty() ||
         (outputDirGiven && outputDir == "-") || imap.Given() ||
         std::any_of(names.begin(), names.end(), [](const std::string& n) {
           return n == "-" || n.starts_with("imap://") || n.starts_with("imaps://");
         });
}

bool IsUnknownSwitch(const std::string& arg) {
  // A lone "/" or a word with a second slash, such as "/tmp/x", is taken for a path without asking
  // the file system. Only a word of switch shape that the table doesn't know reaches FileExists.
  if (arg.size() < 2 || arg[0] != '/' || arg.find('/', 1) != std::string::npos) return false;
  return !IsSwitch(arg) && !FileExists(arg);
}

CommandArguments ParseArguments(const std::vector<std::string>& args, bool lenient) {
  CommandArguments r;
  // Returns a copy of the result as filled so far, so fields set by earlier words stay in it; a
  // caller has to look at `kind` before using them.
  auto fail = [&](std::string error) {
    r.kind = CommandArguments::Kind::UsageError;
    r.error = std::move(error);
    return r;
  };
  // The slash switches, as given or made from long options, read together
  // once all are known.
  std::vector<std::string> switches;
  // These three are kept out of `switches` because they may have to merge with a slash decode
  // switch that comes later on the line. An empty `fast` means no speed was asked for, which
  // differs from false, and a zero `detect` means no mode was given.
  bool longDecode = false;
  std::optional<bool> fast;
  char detect = 0;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // A long option may be shortened to any beginning no other shares.
    if (!optionsEnded && a.size() > 2 && a.starts_with("--")) {
      // Only the part before "=" is expanded and the value is put back unchanged: "--form=x"
      // becomes "--format=x" if nothing else begins with "--form". Without "=", substr takes the
      // whole word.
      const std::size_t eq = a.find('=');
      std::string ambiguous;
      const std::string full = FullOptionName(a.substr(0, eq), ambiguous);
      if (!ambiguous.empty())
        return fail("option " + Quote(a.substr(0, eq)) +
                    " is ambiguous; possibilities:" + ambiguous);
      a = full + (eq == std::string::npos ? std::string() : a.substr(eq));
    }
    // After "--" everything is a name, even "/D" or "--list". The empty word and "-" are names at
    // any place.
    if (optionsEnded || a.empty() || a == "-" || (a[0] != '-' && a[0] != '/')) {
      r.names.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[0] == '/') {
      if (IsSwitch(a)) {
        switches.push_back(a);
      } else if (!lenient && IsUnknownSwitch(a)) {
        return fail("unknown switch " + Quote(a));
      } else {
        r.names.push_back(a);  // an absolute path
      }
      continue;
    }
    // Help and version return at once: an error in an earlier word has already won, while later
    // words are never looked at.
    if (a == "-h" || a == "--help") {
      r.kind = CommandArguments::Kind::Help;
      return r;
    }
    if (a == "--version") {
      r.kind = CommandArguments::Kind::Version;
      return r;
    }
    if (a == "-r") {
      r.recursive = true;
      continue;
    }
    if (!a.starts_with("--")) {
      if (lenient) {
        r.names.push_back(a);
        continue;
      }
      return fail("invalid option " + Quote(a));
    }

    // --name, --name=value, or --name value for the options that need one.
    std::string name = a;
    std::optional<std::string> value;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const LongOption* option = LongOptionNamed(name);
    if (!option) return fail("unrecognized option " + Quote(a));
    if (option->value == LongOption::Value::None && value)
      return fail("option '" + name + "' doesn't allow an argument");
    // A required value may be the next word, whatever it looks like; ++i keeps the loop from
    // reading that word again. An optional value is taken only after "=", so in "--encode file"
    // the file stays a name.
    if (option->value == LongOption::Value::Required && !value) {
      if (i + 1 >= args.size()) return fail("option '" + name + "' requires an argument");
      value = args[++i];
    }
    // The letter a value stands for after `sw` ("--priority=idle": 'I').
    auto letter = [&](std::string_view sw) { return LetterForWord(SwitchNamed(sw), *value); };

    if (name == "--console") {
      r.console = true;
    } else if (name == "--decode") {
      longDecode = true;
    } else if (name == "--fast") {
      fast = true;
    } else if (name == "--quiet") {
      r.quiet = true;
    } else if (name == "--list") {
      r.list = true;
    } else if (name == "--recursive") {
      r.recursive = true;
    } else if (name == "--stdout") {
      r.toStdout = true;
    } else if (name == "--verbose") {
      r.verbose = true;
    } else if (name == "--show-output") {
      switches.push_back("/SRES");
    } else if (name == "--sync") {
      switches.push_back("/SYNC");
    } else if (name == "--tnef-body") {
      r.switches.tnefBody = 1;
    } else if (name == "--no-containers") {
      r.switches.keepContainers = 0;
    } else if (name == "--encode") {
      // A bare "--encode" leaves `mode` at zero and gives "/E" alone; a zero from the lookup of a
      // given word is an error instead.
      char mode = 0;
      if (value && (mode = letter("/E")) == 0) return fail(InvalidValue(*value, *option));
      switches.push_back(std::string("/E") + (mode ? std::string(1, mode) : ""));
    } else if (name == "--detect") {
      if ((detect = letter("/D")) == 0) return fail(InvalidValue(*value, *option));
    } else if (name == "--format") {
      const char l = letter("/CF-");
      if (l == 0) return fail(InvalidValue(*value, *option));
      switches.push_back(std::string("/CF-") + l);
    } else if (name == "--priority") {
      const char l = letter("/PRI-");
      if (l == 0) return fail(InvalidValue(*value, *option));
      switches.push_back(std::string("/PRI-") + l);
    } else if (name == "--insecure") {
      r.imap.insecure = true;
    } else if (name == "--all") {
      r.imap.all = true;
    } else if (name == "--imap-search" || name == "--password-command" || name == "--ca-file") {
      if (value->empty()) return fail("option '" + name + "' requires an argument");
      // A line break would end the command sent to the server early.
      if (value->find_first_of("\r\n") != std::string::npos)
        return fail("invalid argument " + Quote(*value) + " for '" + name + "' (a line break)");
      (name == "--imap-search"        ? r.imap.search
       : name == "--password-command" ? r.imap.passwordCommand
                                      : r.imap.caFile) = *value;
    } else if (name == "--timeout") {
      char* end = nullptr;
      // strtol stops at the first character that isn't part of the number, so "30s" fails on *end.
      // Empty text would pass that test and is checked apart. An overflowing number comes back as
      // the limit of long and falls outside the range, which also keeps the cast to int exact.
      const long seconds = std::strtol(value->c_str(), &end, 10);
      if (value->empty() || *end != '\0' || seconds < 1 || seconds > 3600)
        return fail("invalid argument " + Quote(*value) + " for '--timeout' (1 to 3600 seconds)");
      r.imap.timeoutSeconds = static_cast<int>(seconds);
    } else if (name == "--output-dir") {
      // With empty text refused, `outputDirGiven` implies a non-empty `outputDir`.
      if (value->empty()) return fail("option '--output-dir' requires an argument");
      r.outputDir = *value;
      r.outputDirGiven = true;
    } else {  // --to, --cc, --subject, --from
      // A line break would end the header line and start another one.
      for (char c : *value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          return fail("invalid argument " + Quote(*value) + " for '" + name +
                      "' (a control character)");
      // The last arm of this chain is also where any option without a branch of its own ends up:
      // one added to the table needs a branch above, or its value is read here and added to the
      // From addresses.
      std::string& field = name == "--to"        ? r.mail.to
                           : name == "--cc"      ? r.mail.cc
                           : name == "--subject" ? r.mail.subject
                                                 : r.mail.from;
      // Given more than once, addresses add up; a subject is replaced.
      if (!field.empty() && name != "--subject") field += ", ";
      // "--to=a --to=b" gives "a, b", while a second --subject leaves only its own text.
      if (name == "--subject") field.clear();
      field += *value;
    }
  }

  // The long decode options and a slash decode switch make one decode switch.
  bool decode = std::any_of(switches.begin(), switches.end(), IsDecodeSwitch);
  const bool encode = std::any_of(switches.begin(), switches.end(), [](const std::string& sw) {
    return Upper(sw).starts_with("/E");
  });
  if (longDecode || fast || detect) {
    // --list counts as decoding here, so "--list --detect=contents" is accepted without --decode.
    if (!longDecode && !decode && !r.list)
      return fail(std::string("option '") + (fast ? "--fast" : "--detect") + "' needs '--decode'");
    std::string made = "/";
    // Takes the slash decode switches out and lets them fill in only what the long options left
    // open; among themselves, the first to name a speed or mode wins. With --fast and "/nd2",
    // `fast` stays true, the 2 becomes `detect`, and the result is "/FD2". erase returns the next
    // element, so `it` advances by hand only when a switch is kept.
    for (auto it = switches.begin(); it != switches.end();) {
      if (!IsDecodeSwitch(*it)) {
        ++it;
        continue;
      }
      std::string u = Upper(*it);
      if (u[1] == 'F') fast = fast.value_or(true);
      if (u[1] == 'N') fast = fast.value_or(false);
      char last = u.back();
      if (!detect && (last == '1' || last == '2' || last == 'M')) detect = last;
      it = switches.erase(it);
    }
    // The outer test asks whether a speed is known, the inner one which: "/FD", "/ND", or plain
    // "/D" when none was named.
    if (fast) made += *fast ? "F" : "N";
    made += "D";
    if (detect) made += detect;
    // `decode` has to follow the switch just made, as the checks below rely on it.
    switches.insert(switches.begin(), made);
    decode = true;
  }
  if (r.list && encode && !decode) return fail("option '--list' goes with decoding");
  if (r.toStdout && (r.list || !decode))
    return fail("option '--stdout' goes with decoding ('-' last sends an encode there)");
  if (!r.mail.Empty() && (!encode || decode))
    return fail("options '--to', '--cc', '--subject' and '--from' go with encoding");
  // A listing without a decode switch gets the plain one. This comes after the check above has
  // refused --list with only an encode switch, so it can't turn an encode into a decode.
  if (r.list && !decode) switches.insert(switches.begin(), "/D");

  // ReadSwitches takes one text, so the switches are joined in order with a space after each. It
  // works on r.switches, where --tnef-body and --no-containers have already put their values.
  std::string text;
  for (const std::string& sw : switches) text += sw + " ";
  r.operation = ReadSwitches(text, r.switches);
  return r;
}

}  // namespace korv
