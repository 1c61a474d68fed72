// SPDX-License-Identifier: MIT
#include "imap/imap_url.h"

#include <cstdlib>
#include <string_view>

namespace korv {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; false on a broken escape or a decoded NUL, CR or LF,
// which would end an IMAP command line early.
bool PercentDecode(const std::string& in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Both digits must be there: "%4" fails, while "%41" just fits and gives 'A'.
      if (i + 2 >= in.size()) return false;
      const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so a raw line break and an escaped "%0D" are refused alike.
    if (c == '\0' || c == '\r' || c == '\n') return false;
    out += c;
  }
  return true;
}

// Letters, digits, "-._~" and the characters in `keep` stay; other bytes become %XX. With "/"
// kept, "a b/c" turns into "a%20b/c".
std::string PercentEncode(const std::string& in, const char* keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : in) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~").find(static_cast<char>(c)) != std::string::npos ||
                       std::string_view(keep).find(static_cast<char>(c)) != std::string::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool IsImapUrl(const std::string& text) {
  return text.starts_with("imap://") || text.starts_with("imaps://");
}

// The port is written even when it is the default, so a URL with ":993" and one without it name
// the same account. An '@' in the user name becomes "%40" and can't be taken for the separator,
// and an IPv6 host gets its brackets back.
std::string ImapUrl::Shown() const {
  std::string s = tls ? "imaps://" : "imap://";
  if (!user.empty()) s += PercentEncode(user, "") + "@";
  s += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  s += ":" + std::to_string(port) + "/" + PercentEncode(mailbox, "/");
  return s;
}

std::string WithoutPassword(const std::string& text) {
  const std::size_t start = text.find("://");
  if (start == std::string::npos) return text;
  const std::size_t end = text.find_first_of("/?", start + 3);
  // The last '@' before the path or query ends the user part, so an '@' inside the password goes
  // with it.
  const std::size_t at = text.rfind('@', end);
  if (at == std::string::npos || at < start) return text;
  const std::size_t colon = text.find(':', start + 3);
  if (colon == std::string::npos || colon > at) return text;
  return text.substr(0, colon) + text.substr(at);
}

bool ImapUrl::Loopback() const {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// Splits the text at its delimiters first and decodes each piece afterwards, so an escaped "%2F"
// or "%3F" in a mailbox name stays part of the name. `url` is reset at the start and filled step
// by step; after a false return it may be half filled and must not be used.
bool ParseImapUrl(const std::string& text, ImapUrl& url, std::string& error) {
  url = ImapUrl{};
  std::string rest;
  if (text.starts_with("imaps://")) {
    url.tls = true;
    rest = text.substr(8);
  } else if (text.starts_with("imap://")) {
    rest = text.substr(7);
  } else {
    error = "not an imap:// or imaps:// URL";
    return false;
  }
  std::string query;
  // The search is cut off before anything else, since it may itself hold '/', '@' or ':'.
  if (const std::size_t q = rest.find('?'); q != std::string::npos) {
    query = rest.substr(q + 1);
    rest.resize(q);
  }
  const std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  // Splitting at the last '@' lets a user name hold one unescaped, as in "me@home@host".
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
    std::string userinfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // ";AUTH=..." picks a login mechanism; the server's own choice is taken.
    if (const std::size_t semi = userinfo.find(';'); semi != std::string::npos)
      userinfo.resize(semi);
    // Checked before decoding: a bare ':' starts a password, while "%3A" is a colon in the user
    // name.
    if (userinfo.find(':') != std::string::npos) {
      error =
          "a password in the URL is refused (every process list shows it): use ~/.netrc, "
          "--password-command or the prompt";
      return false;
    }
    if (!PercentDecode(userinfo, url.user)) {
      error = "the user name in the URL is not well formed";
      return false;
    }
  }
  std::string port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      error = "the server's address in the URL is not well formed";
      return false;
    }
    // For "[::1]:993" the bracket closes at 4, so the host is the three characters from 1 and the
    // port starts at 6.
    url.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = "the server's address in the URL is not well formed";
        return false;
      }
      port = authority.substr(close + 2);
    }
  } else {
    const std::size_t colon = authority.find(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) {
    error = "the URL names no server";
    return false;
  }
  url.port = url.tls ? 993 : 143;
  // "host:" with nothing behind the colon keeps the default port.
  if (!port.empty()) {
    char* end = nullptr;
    const long n = std::strtol(port.c_str(), &end, 10);
    // `end` must reach the terminator, so "993x" fails. strtol clamps a number too large for a
    // long, which the range check then refuses.
    if (*end != '\0' || n < 1 || n > 65535) {
      error = "the port in the URL is not a number from 1 to 65535";
      return false;
    }
    url.port = static_cast<int>(n);
  }
  // The mailbox ends where the URL's own parts start (";UIDVALIDITY=",
  // ";UID=": a single message is not what is asked for here).
  if (const std::size_t semi = path.find(';'); semi != std::string::npos) path.resize(semi);
  while (path.ends_with('/')) path.pop_back();
  // PercentDecode clears its output first, so an empty path must skip it or the default "INBOX"
  // would be lost.
  if (!path.empty() && !PercentDecode(path, url.mailbox)) {
    error = "the mailbox name in the URL is not well formed";
    return false;
  }
  // An empty query decodes to an empty search, which stands for every message.
  if (!PercentDecode(query, url.search)) {
    error = "the search in the URL is not well formed";
    return false;
  }
  return true;
}

}  // namespace korv
