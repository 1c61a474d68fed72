// SPDX-License-Identifier: MIT
// A mailbox named by an imap:// or imaps:// URL: the account, the server,
// the mailbox and an optional search, as a user writes them
// ("imaps://user@mail.example.org/INBOX?SINCE 1-Jan-2027").
#pragma once

#include <string>

namespace korv {

struct ImapUrl {
  bool tls = false;               // imaps://: TLS from the first byte; imap://: STARTTLS
  std::string user;               // percent-decoded; empty: taken from ~/.netrc
  std::string host;               // without the brackets of an IPv6 address
  int port = 0;                   // 143 or 993 unless given
  std::string mailbox = "INBOX";  // percent-decoded
  std::string search;             // percent-decoded, empty: every message

  // "imaps://user@host:993/INBOX": the URL without its search, as the user
  // is shown it and as the state is kept under.
  std::string Shown() const;
  // The server is this machine: 127.0.0.0/8, ::1 or "localhost".
  bool Loopback() const;
};

// Whether `text` names a mailbox on a server rather than a file.
bool IsImapUrl(const std::string& text);

// `text` with any password in it left out, to be shown.
std::string WithoutPassword(const std::string& text);

// False with one line in `error` when `text` is no mailbox URL this program
// reads; a password in it is refused, since every process list shows it.
bool ParseImapUrl(const std::string& text, ImapUrl& url, std::string& error);

}  // namespace korv
