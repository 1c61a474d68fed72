// SPDX-License-Identifier: MIT
#include "decode/join_ledger.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "codecs/crc32.h"
#include "codecs/md5.h"
#include "decode/encoded_words.h"
#include "decode/mime_part_header.h"
#include "platform/files.h"

namespace korv {

void JoinLedger::Start(std::size_t inputs) {
  targets.clear();
  orphans.clear();
  joinCount = 0;
  joinedInputs_.assign(inputs, 0);
}

SectionEntry* JoinLedger::Target(int t) {
  if (join_ == JoinMode::NoJoin || t < 0 || static_cast<std::size_t>(t) >= targets.size())
    return nullptr;
  return &targets[static_cast<std::size_t>(t)];
}

void JoinLedger::NoteChecks(int t, const BtoaState& btoa, bool spoiled) {
  SectionEntry* joined = Target(t);
  if (!joined) return;
  joined->Btoa = btoa;
  if (spoiled) joined->CheckFailed = true;
}

SectionEntry* JoinLedger::WholeTarget(int t) {
  SectionEntry* e = Target(t);
  if (!e || join_ == JoinMode::JoinAll || e->StagedPath.empty()) return nullptr;
  return e->Joined.HasAll(e->Total) ? e : nullptr;
}

void JoinLedger::NoteJoinedInput(std::size_t i) {
  if (i < joinedInputs_.size()) joinedInputs_[i] = 1;
}

// A part's digest is the whole set's, which one part never matches.
void JoinLedger::NameUnjoinedPart(SectionValues& s, const std::string& inputDirectory) {
  if (s.id.empty()) return;
  if (s.number <= 1) {
    if (!NamePart(s.name).empty()) unjoinedNames_[s.id] = {NamePart(s.name), s.format};
  } else if (const auto it = unjoinedNames_.find(s.id); it != unjoinedNames_.end()) {
    s.name = inputDirectory + it->second.first;
    s.format = it->second.second;
  } else {
    s.name = inputDirectory + GeneratedName({});
    s.nameGenerated = true;
  }
  if (s.total != 1) s.md5.clear();
}

void JoinLedger::LeaveBehind(SectionEntry& e) {
  if (e.StagedPath.empty()) return;
  leftBehind_.emplace_back(e.OutputPath, e.StagedPath);
  e.StagedPath.clear();
  e.Joined = {};
  e.CheckFailed = false;
}

void JoinLedger::LeaveBehind(YencSet& set) {
  if (set.stagedPath.empty()) return;
  leftBehind_.emplace_back(set.outputPath, set.stagedPath);
  set.stagedPath.clear();
  set.parts = {};
  set.ranges.clear();
  set.hasCrc32 = false;
  set.damaged = false;
}

void JoinLedger::LeaveSetBehind(const SectionValues& s, bool byOffset,
                                const std::string& yencName) {
  if (byOffset) {
    if (YencSet* set = yenc_.Find(yencName, s.yenc)) LeaveBehind(*set);
  } else if (SectionEntry* e = Target(s.target)) {
    LeaveBehind(*e);
  }
}

void JoinLedger::TakenBack(int t, uint32_t number) {
  SectionEntry* e = Target(t);
  if (e && number > 0 && e->LastPart == number) e->LastPart = number - 1;
}

YencSet* JoinLedger::NoteYencPart(const std::string& name, const YencPlace& place,
                                  const std::string& path, bool newFile, const std::string& staged,
                                  bool replace, const YencPartFacts& facts) {
  YencSet* set = yenc_.Find(name, place);
  if (!set) set = &yenc_.Add(name, place, path);
  if (newFile) {
    // The first part, or one the user sent elsewhere: the set's bytes are
    // now in the file this part was kept in.
    set->outputPath = path;
    set->stagedPath = staged;
    set->replace = replace;
  }
  if (facts.hasCrc32) {
    set->hasCrc32 = true;
    set->crc32 = facts.crc32;
  }
  if (facts.checkFailed) set->damaged = true;
  // A part whose text ran out before its =yend line is not all there: its
  // bytes stay missing, so the set is reported incomplete at the end.
  if (facts.endedInsideData) return nullptr;
  // A part its decoder found wrong (its CRC, its size) spoils the file.
  if (facts.damaged) set->damaged = true;
  const uint64_t bytes = place.end >= place.begin && place.begin ? place.end - place.begin + 1 : 0;
  YencSets::NoteWritten(*set, place, bytes);
  // Counted first: the full check runs only when the count says it may pass.
  if (set->done || set->stagedPath.empty() || (set->total != 0 && set->parts.size() < set->total) ||
      !set->IsComplete())
    return nullptr;
  set->done = true;
  return set;
}

const SectionEntry& JoinLedger::NoteListedPart(const std::string& id, uint32_t number,
                                               uint32_t total, const std::string& name,
                                               CodeFormat format) {
  const std::vector<int> known = targets.WithId(id);
  if (known.empty()) targets.push_back({id, total, 0, name, format});
  SectionEntry& e = known.empty() ? targets.back() : targets[static_cast<std::size_t>(known[0])];
  if (e.OutputPath.empty()) e.OutputPath = name;
  e.Total = std::max(e.Total, total);
  if (number == 1) e.Format = format;
  e.Joined.Add(number);
  return e;
}

const SectionEntry& JoinLedger::NoteListedYenc(const std::string& key, const std::string& name,
                                               const YencPlace& place, bool placed,
                                               CodeFormat format) {
  const std::vector<int> known = targets.WithId(key);
  if (known.empty()) targets.push_back({key, place.total, 0, name, format});
  SectionEntry& e = known.empty() ? targets.back() : targets[static_cast<std::size_t>(known[0])];
  if (!placed) return e;
  e.Joined.Add(place.part);
  YencSet* set = yenc_.Find(name, place);
  if (!set) set = &yenc_.Add(name, place, key);
  YencSets::NoteWritten(*set, place, place.end - place.begin + 1);
  return e;
}

bool JoinLedger::ListedYencWhole(const std::string& key) const {
  for (const YencSet* set : yenc_.Complete())
    if (set->outputPath == key) return true;
  return false;
}

bool JoinLedger::ContentMd5Fits(const std::string& path, const std::string& md5,
                                const ReadBackFn& read) {
  std::string want;
  if (md5.empty() || !DecodeBase64Text(md5, want) || want.size() != 16) return true;
  Md5 digest;
  if (!read(path, [&](const char* b, std::size_t n) { digest.Update(b, n); })) return true;
  const Md5::Digest got = digest.Finish();
  return std::memcmp(got.data(), want.data(), got.size()) == 0;
}

bool JoinLedger::JoinedCrcFits(const YencSet& set, const ReadBackFn& read) {
  if (!set.hasCrc32) return true;
  uint32_t crc = 0;
  return !read(set.stagedPath, [&](const char* b, std::size_t n) { crc = Crc32(crc, b, n); }) ||
         crc == set.crc32;
}

IncompleteReport JoinLedger::Report(const std::function<bool(const std::string&)>& stillKept) {
  constexpr std::size_t kMostLines = 20;
  IncompleteReport r;
  // The first lines are shown, every further one is counted.
  auto add = [&](std::string line) {
    if (r.lines.size() < kMostLines) {
      r.lines.push_back(std::move(line));
    } else {
      ++r.more;
    }
  };
  auto room = [&] { return kMostLines - std::min(kMostLines, r.lines.size()); };
  auto name = [](const SectionEntry& e) {
    return e.OutputPath.empty() ? "message \"" + e.Id + "\"" : e.OutputPath;
  };
  auto of = [](uint32_t n, uint32_t total) {
    return std::to_string(n) + " of " + (total ? std::to_string(total) : std::string("?"));
  };
  // Where a set's bytes are kept: said only while that is still the regular
  // file this run made.
  auto kept = [&](const std::string& path, const std::string& staged) {
    if (!staged.empty() && stillKept(staged))
      add("What was joined of " + path + " is kept as " + staged);
  };
  for (const auto& [path, staged] : leftBehind_) {
    ++r.incomplete;
    kept(path, staged);
  }
  leftBehind_.clear();
  for (const SectionEntry& e : targets) {
    // A set whose first part the user passed over (or that failed, which was
    // reported then) has nothing to add.
    if (e.OutputPath.empty()) continue;
    kept(e.OutputPath, e.StagedPath);
    if (e.Id.empty()) continue;
    const bool complete = IsComplete(e);
    if (e.Total == 0) {
      add("Missing the last part of " + name(e) +
          " (parts received: " + std::to_string(e.Joined.size()) + ")");
    }
    if (!complete && e.Total != 0) {
      const MissingParts missing = FindMissingParts(e.Joined, e.Total, room());
      for (uint32_t n : missing.first) {
        const bool met = e.Passed.Contains(n) || e.SetAside.Contains(n);
        add(met ? "Part " + of(n, e.Total) + " of " + name(e) + " was not joined"
                : "Missing part " + of(n, e.Total) + " of " + name(e));
      }
      r.more += missing.count - missing.first.size();
    }
    for (uint32_t n : e.Passed) {
      if (e.Total != 0 && n > e.Total) {
        ++r.skipped;
        add("Part " + of(n, e.Total) + " of " + name(e) +
            " is numbered above the total: not joined");
      } else if (e.Joined.Contains(n)) {
        ++r.skipped;
        add("Part " + of(n, e.Total) + " of " + name(e) +
            " was met a second time: not joined again");
      }
    }
    if (!complete) ++r.incomplete;
  }
  // yEnc files posted in parts: what arrived is in the file kept, and only
  // the missing parts are named.
  // A whole one that failed its check (said then) is kept where it is.
  for (const YencSet* set : yenc_.Complete()) kept(set->outputPath, set->stagedPath);
  for (const YencSet* set : yenc_.Incomplete()) {
    ++r.incomplete;
    kept(set->outputPath, set->stagedPath);
    add(YencSets::MissingLine(*set));
  }
  yenc_.Clear();
  std::set<std::string> said;
  for (const auto& [key, orphan] : orphans) {
    const auto& [id, number] = key;
    const uint32_t total = orphan.total;
    // A part whose first part was found nowhere. When a first part of the id
    // turned up later, a search may still have joined this very part; a
    // copy read elsewhere that was joined leaves this one a second copy.
    const std::vector<int> withId = targets.WithId(id);
    const bool idSeen = !withId.empty();
    // The part number is copied in: clang 14 lets no lambda capture a
    // structured binding.
    const bool numberJoined = std::any_of(withId.begin(), withId.end(), [&, n = number](int t) {
      return targets[static_cast<std::size_t>(t)].Joined.Contains(n);
    });
    for (const auto& source : orphan.sources) {
      const int holder = targets.Holding(source);
      if (holder >= 0) {
        const SectionEntry& e = targets[static_cast<std::size_t>(holder)];
        if (e.Id == id && e.Joined.Contains(number)) continue;  // joined here after all
      }
      std::string line = number == 0 ? "Part " + of(number, total) + " of message \"" + id +
                                           "\" has no part number: not joined"
                         : !idSeen ? "Missing part " + of(1, total) + " of message \"" + id + "\""
                         : numberJoined ? "Part " + of(number, total) + " of message \"" + id +
                                              "\" was met a second time: not joined again"
                                        : "Part " + of(number, total) + " of message \"" + id +
                                              "\" was not joined (no part 1 before it)";
      if (said.insert(line).second) {
        // A message none of whose parts could be joined; or a part passed over.
        ++(idSeen || number == 0 ? r.skipped : r.incomplete);
        add(std::move(line));
      }
    }
  }
  return r;
}

}  // namespace korv
