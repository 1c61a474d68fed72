// SPDX-License-Identifier: MIT
// A count of the changes this process makes to files that were there before
// it touched them: an entry replaced or removed, or a file opened to be
// written in place. A reader that took a file's bytes ahead of time keeps
// them only while the count stands where it stood when it opened the file;
// making new names never counts, since a path that opened before still
// names the same file after it.
#pragma once

#include <cstdint>

namespace korv {

// The count now.
uint64_t EntryChanges();

// Counts one change. Call it before the change and again once it is done,
// so that a read-ahead that opened its file in between sees the count move.
void NoteEntryChange();

// Counts a change around one step: before it and after it.
class EntryChangeScope {
 public:
  EntryChangeScope() { NoteEntryChange(); }
  ~EntryChangeScope() { NoteEntryChange(); }
  EntryChangeScope(const EntryChangeScope&) = delete;
  EntryChangeScope& operator=(const EntryChangeScope&) = delete;
};

}  // namespace korv
