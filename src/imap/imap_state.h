// SPDX-License-Identifier: MIT
// What was read of a mailbox before: its UIDVALIDITY and the highest UID up
// to which every message was decoded whole, one small file per account and
// mailbox in $XDG_STATE_HOME/korvane32/ (~/.local/state/korvane32/). No
// password is ever part of it.
#pragma once

#include <cstdint>
#include <string>

namespace korv {

struct MailboxState {
  uint32_t uidValidity = 0;  // 0: nothing kept
  uint32_t lastUid = 0;
};

// The state directory, ending with "/".
std::string StateDirectory();

// The file that keeps the state of `account` ("imaps://user@host:993/INBOX").
std::string StatePath(const std::string& directory, const std::string& account);

// What the file holds; nothing kept when it is missing or not understood.
MailboxState ReadMailboxState(const std::string& path);

// Replaces the file as a whole (a reader sees the old state or the new).
bool WriteMailboxState(const std::string& path, const MailboxState& state);

}  // namespace korv
