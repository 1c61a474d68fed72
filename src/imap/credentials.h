// SPDX-License-Identifier: MIT
// The user name and password for a mailbox: never from the command line.
// From --password-command, else from ~/.netrc (refused when others may read
// it), else from a prompt without echo where the front end has one.
#pragma once

#include <functional>
#include <string>

#include "imap/imap_url.h"

namespace korv {

struct CredentialSources {
  std::string passwordCommand;  // its first output line is the password
  std::string netrcPath;        // empty: ~/.netrc
  // Asks the user for the password of `account`; false when there is no one
  // to ask or the user gave none. Unset: never asked.
  std::function<bool(const std::string& account, std::string& password)> ask;
};

// The login and password of the netrc entry for `host` (and `user`, when
// given; an entry without a login fits any user), else of its "default"
// entry. False when there is none.
bool FindInNetrc(const std::string& text, const std::string& host, const std::string& user,
                 std::string& login, std::string& password);

// False with one line in `error`, which never holds the password.
bool ResolveCredentials(const ImapUrl& url, const CredentialSources& from, std::string& user,
                        std::string& password, std::string& error);

}  // namespace korv
