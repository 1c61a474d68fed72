// SPDX-License-Identifier: MIT
#include "platform/entry_changes.h"

#include <atomic>

namespace korv {

namespace {
// Keeps one process-wide atomic counter, which threads can bump and read without a lock.
std::atomic<uint64_t> gChanges{0};
}  // namespace

uint64_t EntryChanges() { return gChanges.load(); }

void NoteEntryChange() { gChanges.fetch_add(1); }

}  // namespace korv
