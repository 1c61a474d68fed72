// SPDX-License-Identifier: MIT
#include "cli/cli_arguments.h"

#include <cstring>
#include <optional>

#include "app/command_line.h"
#include "cli/terminal_text.h"
#include "codecs/format_table.h"
#include "platform/files.h"

namespace korv {

namespace {

// A long option's value and the slash switch letter it stands for. A row
// with no letter is a value known but not yet supported.
struct Choice {
  const char* value;
  char letter;
};

// The letter becomes the end of the decode switch: "contents" gives the 2 of "/D2".
constexpr Choice kDetectChoices[] = {{"header", '1'}, {"contents", '2'}, {"manual", 'M'}};
constexpr Choice kEncodeChoices[] = {{"single", 'S'}, {"multi", 'M'}};
constexpr Choice kPriorityChoices[] = {
    {"idle", 'I'},         {"lowest", 'L'},  {"below-normal", 'B'},  {"normal", 'N'},
    {"above-normal", 'A'}, {"highest", 'H'}, {"time-critical", 'T'},
};

// N is deduced from the array, so a table can grow without a count to update. The comparison is
// exact, case included.
template <std::size_t N>
std::optional<char> Find(const Choice (&choices)[N], const std::string& value) {
  for (const Choice& c : choices)
    if (value == c.value) return c.letter;
  return std::nullopt;
}

// Changes ASCII letters only, whatever the locale: 'a' (97) less 32 is 'A' (65), and other bytes
// pass unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// "/D", "/FD2", "/ndm" ...: the decode switches.
bool IsDecodeSwitch(const std::string& sw) {
  std::string u = Upper(sw);
  return u.starts_with("/D") || u.starts_with("/FD") || u.starts_with("/ND");
}

std::string Quote(const std::string& s) {
  std::string quoted = "'";
  quoted += EscapeForTerminal(s);
  quoted += '\'';
  return quoted;
}

// Every long option, for the abbreviations a user may type ("--dec").
constexpr const char* kLongOptions[] = {
    "--cc",        "--console", "--decode",    "--detect",      "--encode",        "--fast",
    "--format",    "--from",    "--help",      "--list",        "--no-containers", "--output-dir",
    "--priority",  "--quiet",   "--recursive", "--show-output", "--subject",       "--sync",
    "--tnef-body", "--to",      "--verbose",   "--version",
};

// `name` ("--dec") as the one long option it begins, or as it is when it
// is one, begins none, or begins several (`ambiguous` then lists them).
std::string FullOptionName(const std::string& name, std::string& ambiguous) {
  std::vector<std::string> matches;
  for (const char* option : kLongOptions) {
    const std::string full = option;
    // An exact name returns before prefixes are weighed, so an option stays usable even if a
    // longer one begins with it.
    if (full == name) return name;
    if (full.starts_with(name)) matches.push_back(full);
  }
  // "--fa" begins only "--fast" and becomes it; "--f" also begins "--format" and "--from", so all
  // three are listed as ambiguous.
  if (matches.size() == 1) return matches.front();
  if (matches.size() > 1)
    for (const std::string& m : matches) ambiguous += " '" + m + "'";
  return name;
}

}  // namespace

bool IsUnknownSwitch(const std::string& arg) {
  // A second slash marks a path such as "/tmp/a", and a lone "/" is too short to be a switch.
  if (arg.size() < 2 || arg[0] != '/' || arg.find('/', 1) != std::string::npos) return false;
  return !IsSwitch(arg) && !FileExists(arg);
}

CliArguments ParseCliArguments(const std::vector<std::string>& args) {
  CliArguments r;
  // Stores the error and returns a copy of r, so callers write "return fail(...)" and parsing
  // stops at the first error. Switches and names gathered before it stay in the result; kind must
  // be looked at first.
  auto fail = [&](std::string error) {
    r.kind = CliArguments::Kind::UsageError;
    r.error = std::move(error);
    return r;
  };
  bool longDecode = false;
  // Unset means that no speed was asked for; true leads to "/FD" and false to "/ND".
  std::optional<bool> fast;
  // Stays 0 until a mode is chosen, then holds '1', '2' or 'M'.
  char detect = 0;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // A long option may be shortened to any beginning no other shares.
    if (!optionsEnded && a.size() > 2 && a.starts_with("--")) {
      // Only the part before "=" is completed, and the value is put back afterwards: "--form=uu"
      // becomes "--format=uu".
      const std::size_t eq = a.find('=');
      std::string ambiguous;
      const std::string full = FullOptionName(a.substr(0, eq), ambiguous);
      if (!ambiguous.empty())
        return fail("option " + Quote(a.substr(0, eq)) +
                    " is ambiguous; possibilities:" + ambiguous);
      a = full + (eq == std::string::npos ? std::string() : a.substr(eq));
    }
    // Once "--" has been seen, even "-r" or "/D" lands here as a file name.
    if (optionsEnded || a.empty() || a == "-" || (a[0] != '-' && a[0] != '/')) {
      r.names.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[0] == '/') {
      // A known switch is tested first and wins over a file of the same name in the root
      // directory.
      if (IsSwitch(a)) {
        r.switches.push_back(a);
      } else if (IsUnknownSwitch(a)) {
        return fail("unknown switch " + Quote(a));
      } else {
        r.names.push_back(a);  // an absolute path
      }
      continue;
    }
    // Help and version end the parse at once: later arguments are not looked at, but an error
    // before them has already been returned.
    if (a == "-h" || a == "--help") {
      r.kind = CliArguments::Kind::Help;
      return r;
    }
    if (a == "--version") {
      r.kind = CliArguments::Kind::Version;
      return r;
    }
    if (a == "-r") {
      r.recursive = true;
      continue;
    }
    if (!a.starts_with("--")) return fail("invalid option " + Quote(a));

    // --name, --name=value, or --name value for the options that need one.
    std::string name = a;
    // Unset and empty differ: "--to=" has a value, the empty one, and takes no further argument.
    std::optional<std::string> value;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    // A flag written with "=value" fails this test and its own branch, and falls through to the
    // "doesn't allow an argument" error.
    auto flag = [&]() { return !value; };
    auto needValue = [&]() -> bool {
      if (value) return true;
      if (i + 1 >= args.size()) return false;
      // Moving i keeps the loop from reading the value again as an argument. It is taken as it
      // stands, even with a leading dash: "--subject --quiet" makes "--quiet" the subject.
      value = args[++i];
      return true;
    };
    // Accepted without effect on the result.
    if (name == "--console" && flag()) {
    } else if (name == "--decode" && flag()) {
      longDecode = true;
    } else if (name == "--fast" && flag()) {
      fast = true;
    } else if (name == "--quiet" && flag()) {
      r.quiet = true;
    } else if (name == "--list" && flag()) {
      r.list = true;
    } else if (name == "--recursive" && flag()) {
      r.recursive = true;
    } else if (name == "--verbose" && flag()) {
      r.verbose = true;
    } else if (name == "--show-output" && flag()) {
      r.switches.push_back("/SRES");
    } else if (name == "--sync" && flag()) {
      r.switches.push_back("/SYNC");
    } else if (name == "--tnef-body" && flag()) {
      r.tnefBody = true;
    } else if (name == "--no-containers" && flag()) {
      r.noContainers = true;
    } else if (name == "--encode") {
      // The mode is optional and so must be joined with "=": "--encode=multi" gives "/EM", while
      // "--encode multi" gives "/E" and a file named "multi".
      char mode = 0;
      if (value) {
        auto m = Find(kEncodeChoices, *value);
        if (!m)
          return fail("invalid argument " + Quote(*value) + " for '--encode' (single, multi)");
        mode = *m;
      }
      r.switches.push_back(std::string("/E") + (mode ? std::string(1, mode) : ""));
    } else if (name == "--detect") {
      if (!needValue()) return fail("option '--detect' requires an argument");
      auto m = Find(kDetectChoices, *value);
      if (!m)
        return fail("invalid argument " + Quote(*value) +
                    " for '--detect' (header, contents, manual)");
      detect = *m;
    } else if (name == "--format") {
      if (!needValue()) return fail("option '--format' requires an argument");
      // The names and letters are the format table's.
      const FormatRow* row = FormatByOptionName(*value);
      if (!row) {
        std::string names;
        for (const FormatRow& f : FormatTable())
          names += (names.empty() ? "" : ", ") + std::string(f.optionName);
        return fail("invalid argument " + Quote(*value) + " for '--format' (" + names + ")");
      }
      r.switches.push_back(std::string("/CF-") + row->switchLetter);
    } else if (name == "--priority") {
      if (!needValue()) return fail("option '--priority' requires an argument");
      auto m = Find(kPriorityChoices, *value);
      if (!m)
        return fail("invalid argument " + Quote(*value) +
                    " for '--priority' (idle, lowest, below-normal, normal, above-normal, "
                    "highest, time-critical)");
      r.switches.push_back(std::string("/PRI-") + *m);
    } else if (name == "--to" || name == "--cc" || name == "--subject" || name == "--from") {
      if (!needValue()) return fail("option '" + name + "' requires an argument");
      // A line break would end the header line and start another one.
      for (char c : *value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          return fail("invalid argument " + Quote(*value) + " for '" + name +
                      "' (a control character)");
      // A reference into r.mail, so the lines below edit the header itself: "--to=a --to=b" leaves
      // "a, b".
      std::string& field = name == "--to"        ? r.mail.to
                           : name == "--cc"      ? r.mail.cc
                           : name == "--subject" ? r.mail.subject
                                                 : r.mail.from;
      // Given more than once, addresses add up; a subject is replaced.
      if (!field.empty() && name != "--subject") field += ", ";
      if (name == "--subject") field.clear();
      field += *value;
    } else if (name == "--output-dir") {
      // "--output-dir=" is refused like a missing value.
      if (!needValue() || value->empty()) return fail("option '--output-dir' requires an argument");
      r.outputDir = *value;
      r.outputDirGiven = true;
    } else if (value && (name == "--decode" || name == "--fast" || name == "--quiet" ||
                         name == "--list" || name == "--show-output" || name == "--console" ||
                         name == "--recursive" || name == "--sync" || name == "--verbose" ||
                         name == "--tnef-body" || name == "--no-containers")) {
      // Flags get here only with a value, since their own branches take them without one. A new
      // flag must join this list too, or its "=value" form is reported as unrecognized.
      return fail("option '" + name + "' doesn't allow an argument");
    } else {
      return fail("unrecognized option " + Quote(a));
    }
  }

  // The long decode options and a slash decode switch make one decode switch.
  for (const std::string& sw : r.switches) r.decode = r.decode || IsDecodeSwitch(sw);
  for (const std::string& sw : r.switches) r.encode = r.encode || Upper(sw).starts_with("/E");
  // Slash switches alone skip this block and stay as given; only long options have to be merged
  // with them.
  if (longDecode || fast || detect) {
    // "--list" stands in for "--decode" here: "--list --fast" passes and becomes "/FD".
    if (!longDecode && !r.decode && !r.list)
      return fail(std::string("option '") + (fast ? "--fast" : "--detect") + "' needs '--decode'");
    std::string made = "/";
    for (auto it = r.switches.begin(); it != r.switches.end();) {
      if (!IsDecodeSwitch(*it)) {
        ++it;
        continue;
      }
      std::string u = Upper(*it);
      // value_or lets the first choice stand: "--fast" with "/ND" stays fast, and of several slash
      // switches the earliest decides.
      if (u[1] == 'F') fast = fast.value_or(true);
      if (u[1] == 'N') fast = fast.value_or(false);
      char last = u.back();
      // "/FD2" ends in its mode, while a plain "/D" ends in D and sets none. A mode from
      // "--detect" is not replaced.
      if (!detect && (last == '1' || last == '2' || last == 'M')) detect = last;
      // erase returns the element after the removed one, so the iterator must not be advanced as
      // well.
      it = r.switches.erase(it);
    }
    // "--detect=contents" with "/FD" builds "/", "F", "D" and "2", giving the single switch
    // "/FD2".
    if (fast) made += *fast ? "F" : "N";
    made += "D";
    if (detect) made += detect;
    r.switches.insert(r.switches.begin(), made);
    r.decode = true;
  }
  // Must come before the "--list" step below, which sets r.decode and would keep this test from
  // ever failing.
  if (r.list && r.encode && !r.decode) return fail("option '--list' goes with decoding");
  // Mail headers need a pure encode: a decode switch beside the encode one is refused too.
  if (!r.mail.Empty() && (!r.encode || r.decode))
    return fail("options '--to', '--cc', '--subject' and '--from' go with encoding");
  // "--list" alone implies a decode, so a plain "/D" is supplied for it.
  if (r.list && !r.decode) {
    r.switches.insert(r.switches.begin(), "/D");
    r.decode = true;
  }
  return r;
}

}  // namespace korv
