// SPDX-License-Identifier: MIT
// How names and numbers are written in IMAP commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

// A mailbox name (UTF-8) as a quoted IMAP string, in the modified UTF-7 that
// mailbox names use on the wire ("Entwürfe" is "Entw&APw-rfe").
std::string QuotedMailbox(const std::string& name);

// uids[first..last) (sorted) as a sequence set: "1:4,7,9:12".
std::string UidSet(const std::vector<uint32_t>& uids, std::size_t first, std::size_t last);

}  // namespace korv
