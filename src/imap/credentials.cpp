// SPDX-License-Identifier: MIT
#include "imap/credentials.h"

#include <vector>

#include "platform/secret_sources.h"

namespace korv {

namespace {

// The file's words; a "macdef" runs to the next empty line and is left out.
std::vector<std::string> NetrcWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // Line ends separate words just as blanks do, so an entry may stand on one line or be spread
  // over several.
  while (i < text.size()) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
      ++i;
    if (i >= text.size()) break;
    std::string word;
    // Quotes count only at the start of a word. Inside them blanks are kept and a backslash takes
    // the next character as it is: "a\"b c" gives the one word a"b c.
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word += text[i];
      }
      // Steps over the closing quote. When it is missing, i ends one past the text, which the loop
      // tests with < still catch.
      ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
             text[i] != '\r')
        word += text[i++];
    }
    if (word == "macdef") {
      // i stands just behind the word here. Without an empty line after it, the rest of the text
      // belongs to the macro and is dropped.
      const std::size_t end = text.find("\n\n", i);
      i = end == std::string::npos ? text.size() : end + 2;
      continue;
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

bool FindInNetrc(const std::string& text, const std::string& host, const std::string& user,
                 std::string& login, std::string& password) {
  const std::vector<std::string> words = NetrcWords(text);
  struct Entry {
    bool isDefault = false;
    std::string machine, login, password;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // A keyword that is the last word has no value and is ignored.
    const bool hasValue = i + 1 < words.size();
    if (w == "machine" && hasValue) {
      // Taking the value with ++i keeps it from being read as a keyword, so a password "default"
      // starts no entry.
      entries.push_back({false, words[++i], {}, {}});
    } else if (w == "default") {
      entries.push_back({true, {}, {}, {}});
    } else if ((w == "login" || w == "password" || w == "account") && hasValue) {
      const std::string& value = words[++i];
      // A login or password before the first "machine" or "default" belongs to no entry.
      if (entries.empty()) continue;
      if (w == "login") entries.back().login = value;
      if (w == "password") entries.back().password = value;
    }
  }
  // Pass 0 looks at the entries naming the host, pass 1 at the default ones, so a default is used
  // last wherever it stands in the file.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Entry& e : entries) {
      if (pass == 0 ? (e.isDefault || e.machine != host) : !e.isDefault) continue;
      if (!user.empty() && !e.login.empty() && e.login != user) continue;
      // An entry without a password doesn't end the search; a later one may have it.
      if (e.password.empty()) continue;
      // With neither a given user nor a login in the entry, the login comes back empty, and
      // ResolveCredentials then reports a missing user.
      login = user.empty() ? e.login : user;
      password = e.password;
      return true;
    }
  }
  return false;
}

bool ResolveCredentials(const ImapUrl& url, const CredentialSources& from, std::string& user,
                        std::string& password, std::string& error) {
  user = url.user;
  password.clear();
  // A given command is the only source: when it fails, neither the netrc file nor the prompt is
  // tried.
  if (!from.passwordCommand.empty()) {
    std::string why;
    if (!FirstOutputLine(from.passwordCommand, password, why)) {
      error = "--password-command gave no password: " + why;
      return false;
    }
    if (password.empty()) {
      error = "--password-command printed an empty first line";
      return false;
    }
    if (user.empty()) {
      error = "the URL names no user (imaps://USER@" + url.host + "/...)";
      return false;
    }
    return true;
  }
  const std::string netrc = from.netrcPath.empty() ? HomeDirectory() + "/.netrc" : from.netrcPath;
  std::string text, why;
  bool missing = false;
  // Only a missing file lets the search go on to the prompt. One that is there but refused ends
  // it.
  if (ReadPrivateFile(netrc, text, why, missing)) {
    std::string login;
    if (FindInNetrc(text, url.host, user, login, password)) {
      user = login;
      if (!user.empty()) return true;
    }
  } else if (!missing) {
    // A password others can read is not one to send: said, not used.
    error = netrc + " is not used: " + why;
    return false;
  }
  if (user.empty()) {
    error = "the URL names no user (imaps://USER@" + url.host + "/...) and " + netrc +
            " has no login for " + url.host;
    return false;
  }
  // An empty answer counts as none, even when ask returns true.
  if (from.ask && from.ask(user + "@" + url.host, password) && !password.empty()) return true;
  password.clear();
  error = "no password for " + user + "@" + url.host +
          ": none in ~/.netrc, no --password-command, and no terminal to ask at";
  return false;
}

}  // namespace korv
