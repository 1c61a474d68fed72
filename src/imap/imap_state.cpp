// SPDX-License-Identifier: MIT
#include "imap/imap_state.h"

#include <cstdlib>
#include <sstream>

#include "platform/replace_file.h"
#include "platform/secret_sources.h"
#include "platform/whole_file.h"

namespace korv {

std::string StateDirectory() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored like an unset one, so the state never depends on the
  // working directory.
  std::string base = xdg && *xdg == '/' ? xdg : HomeDirectory() + "/.local/state";
  if (!base.ends_with('/')) base += '/';
  return base + "korvane32/";
}

std::string StatePath(const std::string& directory, const std::string& account) {
  // Every character that could mean something to the file system is escaped,
  // so that one account gives one plain name.
  static const char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (unsigned char c : account) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '@') {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  return directory + name + ".state";
}

MailboxState ReadMailboxState(const std::string& path) {
  std::string text;
  MailboxState state;
  if (ReadRegularFile(path, 4096, text) != WholeFileResult::Read) return state;
  std::istringstream in(text);
  std::string key;
  unsigned long value = 0;
  MailboxState read;
  // Reads key and number pairs in any order and passes over unknown keys. The loop stops at the
  // first value that is no number, keeping the pairs before it.
  while (in >> key >> value) {
    if (key == "uidvalidity") read.uidValidity = static_cast<uint32_t>(value);
    if (key == "last-uid") read.lastUid = static_cast<uint32_t>(value);
  }
  // A UID means something only under its UIDVALIDITY, so a last-uid without one is dropped and the
  // mailbox counts as not read before.
  return read.uidValidity != 0 ? read : state;
}

bool WriteMailboxState(const std::string& path, const MailboxState& state) {
  return ReplaceRegularFile(path, "uidvalidity " + std::to_string(state.uidValidity) +
                                      "\nlast-uid " + std::to_string(state.lastUid) + "\n");
}

}  // namespace korv
