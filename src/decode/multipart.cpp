// SPDX-License-Identifier: MIT
#include "decode/multipart.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "decode/scanner.h"
#include "platform/files.h"

namespace korv {

namespace {

// A candidate is read only up to its first header, so a small buffer will do.
constexpr std::size_t kCandidateBuffer = 16 * 1024;

bool HasNothingToJoin(const DecodeContext& ctx) {
  return ctx.options.Join != JoinMode::JoinAll && ctx.section.id.empty();
}

using Source = PartSource;

// A scan of another file, or of the same file elsewhere, notes what the
// section at hand also keeps (a btoa header's version, the boundaries in
// force, the appledouble body being read); those are put back when the
// scan is done.
class ScanStateKept {
 public:
  explicit ScanStateKept(DecodeContext& ctx)
      : ctx_(ctx),
        btoaVersion5_(ctx.btoaVersion5),
        boundary_(ctx.mimeBoundary),
        declared_(ctx.declaredBoundaries),
        appleDoubleBoundary_(ctx.appleDoubleBoundary),
        appleDoubleName_(ctx.appleDoubleName) {}
  ~ScanStateKept() {
    ctx_.btoaVersion5 = btoaVersion5_;
    ctx_.mimeBoundary = std::move(boundary_);
    ctx_.declaredBoundaries = std::move(declared_);
    ctx_.appleDoubleBoundary = std::move(appleDoubleBoundary_);
    ctx_.appleDoubleName = std::move(appleDoubleName_);
  }
  ScanStateKept(const ScanStateKept&) = delete;
  ScanStateKept& operator=(const ScanStateKept&) = delete;

 private:
  DecodeContext& ctx_;
  bool btoaVersion5_;
  std::string boundary_;
  std::vector<std::string> declared_;
  std::string appleDoubleBoundary_;
  std::string appleDoubleName_;
};

Source CurrentSource(const DecodeContext& ctx) {
  if (!ctx.input) return {};
  return {ctx.input->Path(), ctx.input->Tell()};
}

// The target that already took (or passed over) the part read at `here`.
int TargetHolding(const DecodeContext& ctx, const Source& here) {
  return ctx.joins.targets.Holding(here);
}

// The target the part at hand belongs to. Several messages may use one id (a
// sender reusing ids, the same mail saved twice): a first part always starts
// a target of its own, a later part goes to the earliest live target of its id
// that lacks it. A target whose naming section was passed over is not live.
enum class Fit : uint8_t { Found, NoTarget, AboveTotal, Again };

Fit TargetFor(const DecodeContext& ctx, int& found) {
  const SectionValues& s = ctx.section;
  int above = -1;
  int again = -1;
  found = -1;
  if (s.number == 1) return Fit::NoTarget;
  for (const int t : ctx.joins.targets.WithId(s.id)) {
    const SectionEntry& e = ctx.joins.targets[static_cast<std::size_t>(t)];
    if (e.OutputPath.empty()) continue;
    if (e.Total != 0 && s.number > e.Total) {
      above = t;
    } else if (e.Joined.Contains(s.number)) {
      if (again < 0) again = t;
    } else {
      found = t;
      return Fit::Found;
    }
  }
  if (again >= 0) {
    found = again;
    return Fit::Again;
  }
  if (above >= 0) {
    found = above;
    return Fit::AboveTotal;
  }
  return Fit::NoTarget;
}

int FindTarget(const DecodeContext& ctx) {
  if (ctx.options.Join == JoinMode::JoinAll) return ctx.joins.targets.empty() ? -1 : 0;
  return ctx.section.target;
}

MultipartResult Continue(DecodeContext& ctx, int t) {
  SectionValues& s = ctx.section;
  SectionEntry& target = ctx.joins.targets[static_cast<std::size_t>(t)];
  s.target = t;
  if (target.Total == 0) target.Total = s.total;
  target.LastPart = s.number;
  ctx.joins.targets.NoteSource(t, CurrentSource(ctx));
  s.name = target.OutputPath;
  s.joinFile = target.StagedPath;
  ctx.section.format = target.Format;
  return MultipartResult::Continue;
}

MultipartResult PassOver(DecodeContext& ctx, int t) {
  ctx.joins.targets[static_cast<std::size_t>(t)].Passed.Add(ctx.section.number);
  ctx.joins.targets.NoteSource(t, CurrentSource(ctx));
  return MultipartResult::Pass;
}

}  // namespace

const PartIndex::Entry* PartIndex::Get(DecodeContext& ctx, std::size_t index) {
  if (index >= entries_.size()) entries_.resize(index + 1);
  if (entries_[index]) return entries_[index].get();
  if (!scratch_) scratch_ = std::make_unique<TextInput>(kCandidateBuffer);
  if (ctx.OpenListed(*scratch_, (*ctx.options.Files)[index]) != FileCause::None) return nullptr;
  auto e = std::make_unique<Entry>();
  e->format = ctx.section.format;
  {
    const ScanStateKept kept(ctx);
    e->result = ScanHeader(ctx, *scratch_, e->format, e->found);
    e->btoaVersion5 = ctx.btoaVersion5;
  }
  e->dataPosition = scratch_->Tell();
  scratch_->Close();
  if (ctx.run.skipRequested) return nullptr;  // cut short: not what the file holds
  if (e->result == SectionKind::Multipart)
    byPart_.Add(KeyHash(e->found.id, e->found.number), index);
  entries_[index] = std::move(e);
  return entries_[index].get();
}

std::size_t PartIndex::NextUnscanned(std::size_t i) {
  std::size_t at = i;
  while (unscanned_[at] != at) at = unscanned_[at];
  // Every file passed on the way now points at the one found.
  while (unscanned_[i] != at) i = std::exchange(unscanned_[i], at);
  return at;
}

std::size_t PartIndex::NextCandidate(DecodeContext& ctx, const std::string& id, uint32_t number,
                                     std::size_t from) {
  const FileList& files = *ctx.options.Files;
  if (unscanned_.size() != files.size() + 1) {
    unscanned_.resize(files.size() + 1);
    for (std::size_t i = 0; i < unscanned_.size(); ++i) unscanned_[i] = i;
  }
  auto decoded = [&](std::size_t i) { return i < ctx.doneMarks.size() && ctx.doneMarks[i] != 0; };
  auto fits = [&](std::size_t i) {
    const Entry* e = i < entries_.size() ? entries_[i].get() : nullptr;
    return e && e->result == SectionKind::Multipart && e->found.number == number &&
           e->found.id == id && !decoded(i) && TargetHolding(ctx, {files[i], e->dataPosition}) < 0;
  };
  const std::size_t known =
      byPart_.Lowest(KeyHash(id, number), [&](std::size_t i) { return i >= from && fits(i); });
  // A file not scanned yet before that one may hold the part as well.
  for (std::size_t i = NextUnscanned(std::min(from, files.size()));
       i < files.size() && i < known && !ctx.run.skipRequested; i = NextUnscanned(i + 1)) {
    if (decoded(i)) {
      unscanned_[i] = i + 1;  // never scanned for a search again
      continue;
    }
    if (!Get(ctx, i)) continue;  // unreadable for now: tried again by a later search
    unscanned_[i] = i + 1;
    if (fits(i)) return i;
  }
  return ctx.run.skipRequested ? kNone : known;
}

const std::vector<PartIndex::Entry>& PartIndex::Within(DecodeContext& ctx,
                                                       const std::string& path) {
  if (path == withinPath_) return within_;
  withinPath_ = path;
  within_.clear();
  withinByPart_.clear();
  if (!scratch_) scratch_ = std::make_unique<TextInput>(kCandidateBuffer);
  if (ctx.OpenListed(*scratch_, path) != FileCause::None) return within_;
  const ScanStateKept kept(ctx);
  for (;;) {
    Entry e;
    e.format = ctx.section.format;
    const uint64_t before = scratch_->Tell();
    e.result = ScanHeader(ctx, *scratch_, e.format, e.found);
    if (e.result == SectionKind::None || ctx.run.skipRequested) break;
    e.btoaVersion5 = ctx.btoaVersion5;
    e.dataPosition = scratch_->Tell();
    if (e.result == SectionKind::Multipart && !e.found.id.empty() && e.found.number > 0) {
      withinByPart_.Add(KeyHash(e.found.id, e.found.number), within_.size());
      within_.push_back(std::move(e));
    }
    // A section's data is scanned past by the next scan; a scan that found
    // a section where it started moves on by a line.
    if (scratch_->Tell() == before) {
      std::string line;
      if (!scratch_->ReadLine(line)) break;
    }
  }
  scratch_->Close();
  // Cut short by a skip, the list is not what the file holds.
  if (ctx.run.skipRequested) withinPath_.clear();
  return within_;
}

std::vector<std::size_t> PartIndex::WithinParts(DecodeContext& ctx, const std::string& path,
                                                const std::string& id, uint32_t number) {
  const std::vector<Entry>& all = Within(ctx, path);
  std::vector<std::size_t> found;
  withinByPart_.Each(KeyHash(id, number), [&](std::size_t at) {
    if (all[at].found.number == number && all[at].found.id == id) found.push_back(at);
  });
  std::sort(found.begin(), found.end());
  return found;
}

MultipartResult ResolveMultipart(DecodeContext& ctx, PartIndex& index) {
  if (HasNothingToJoin(ctx)) return MultipartResult::New;
  SectionValues& s = ctx.section;
  // Part "0" names no place in a message: a message of one part stands on
  // its own; one of several can go nowhere, and is named at the end.
  if (s.number == 0 && ctx.options.Join != JoinMode::JoinAll) {
    if (s.total == 1) return MultipartResult::New;
    OrphanPart& orphan = ctx.joins.orphans[std::make_pair(s.id, 0u)];
    if (orphan.sources.empty()) orphan.total = s.total;
    orphan.sources.push_back(CurrentSource(ctx));
    return MultipartResult::Pass;
  }
  if (ctx.options.Join == JoinMode::JoinAll) {
    if (ctx.joins.targets.empty()) {
      ctx.joins.targets.push_back({s.id, s.total, s.number, s.name, ctx.section.format});
      s.target = 0;
      return MultipartResult::New;
    }
    SectionEntry& target = ctx.joins.targets.front();
    s.target = 0;
    const uint32_t last = target.LastPart;
    const bool search = last != 0 && s.number != last + 1;
    if (search && !SearchPart(ctx, index, last + 1)) {
      ++ctx.outcome.incomplete;
      ctx.ui.ShowMessage({"Missing part " + std::to_string(last + 1) + " of message \"" + s.id +
                              "\": the rest of " + ctx.inputTitle + " was not decoded",
                          kAppTitle, Buttons::Ok, Icon::Warning});
      return MultipartResult::Stop;
    }
    if (search) ++ctx.counts.setAside;
    target.LastPart = s.number;
    s.name = target.OutputPath;
    s.joinFile = target.StagedPath;
    ctx.section.format = target.Format;
    return MultipartResult::Continue;
  }

  // A part met again (the file loop visits files whose parts a search took):
  // nothing new, but the part after the target's last may still be found.
  if (const int held = TargetHolding(ctx, CurrentSource(ctx)); held >= 0) {
    const SectionEntry& e = ctx.joins.targets[static_cast<std::size_t>(held)];
    ++ctx.counts.metAgain;
    if (IsComplete(e) || !SearchPart(ctx, index, e.LastPart + 1)) return MultipartResult::Pass;
    return Continue(ctx, held);
  }

  int t = -1;
  const Fit fit = TargetFor(ctx, t);
  if (fit == Fit::NoTarget) {
    const bool wantsFirst = s.number > 1;
    const uint32_t aside = s.number;
    if (wantsFirst && !SearchPart(ctx, index, 1)) {
      OrphanPart& orphan = ctx.joins.orphans[std::make_pair(s.id, s.number)];
      if (orphan.sources.empty()) orphan.total = s.total;
      orphan.sources.push_back(CurrentSource(ctx));
      return MultipartResult::Pass;
    }
    if (wantsFirst) ++ctx.counts.setAside;
    ctx.joins.targets.push_back({s.id, s.total, s.number, s.name, ctx.section.format});
    s.target = static_cast<int>(ctx.joins.targets.size() - 1);
    ctx.joins.targets.NoteSource(s.target, CurrentSource(ctx));
    if (s.number == 1) ctx.joins.targets.back().Md5 = s.md5;
    if (wantsFirst) ctx.joins.targets.back().SetAside.Add(aside);
    return MultipartResult::New;
  }
  // A number above the total can't be put anywhere in the file; a second copy
  // of a part already joined is not joined again. Both are reported.
  if (fit != Fit::Found) return PassOver(ctx, t);
  SectionEntry& target = ctx.joins.targets[static_cast<std::size_t>(t)];
  if (target.Total == 0) target.Total = s.total;
  const uint32_t last = target.LastPart;
  if (last != 0 && s.number != last + 1) {
    const uint32_t aside = s.number;
    if (!SearchPart(ctx, index, last + 1)) return PassOver(ctx, t);
    ++ctx.counts.setAside;
    target.SetAside.Add(aside);
  }
  return Continue(ctx, t);
}

void UpdateMultipart(DecodeContext& ctx, const std::string& outputPath) {
  if (HasNothingToJoin(ctx)) return;
  const int t = FindTarget(ctx);
  if (t >= 0) ctx.joins.targets[static_cast<std::size_t>(t)].OutputPath = outputPath;
}

void NotePassedOver(DecodeContext& ctx) {
  const SectionValues& s = ctx.section;
  if (ctx.options.Join == JoinMode::JoinAll || s.target < 0 || s.number == 0) return;
  if (static_cast<std::size_t>(s.target) >= ctx.joins.targets.size()) return;
  ctx.joins.targets[static_cast<std::size_t>(s.target)].Passed.Add(s.number);
}

void NoteJoined(DecodeContext& ctx) {
  const SectionValues& s = ctx.section;
  if (ctx.options.Join == JoinMode::JoinAll || s.target < 0 || s.number == 0) return;
  if (static_cast<std::size_t>(s.target) >= ctx.joins.targets.size()) return;
  ctx.joins.targets[static_cast<std::size_t>(s.target)].Joined.Add(s.number);
}

namespace {

// The section at hand becomes the part `e` found. The first part carries the
// enclosed headers: its format and name are the message's. A later part
// implies neither; its target supplies them.
void TakeFoundPart(DecodeContext& ctx, const PartIndex::Entry& e) {
  if (e.found.number == 1) {
    if (ctx.options.Detect != DetectMode::Manual) ctx.section.format = e.format;
    ctx.btoaVersion5 = e.btoaVersion5;
    if (!e.found.name.empty()) ctx.section.name = DirectoryPart(ctx.section.name) + e.found.name;
    ctx.section.nameGenerated = e.found.nameGenerated;
    ctx.section.md5 = e.found.md5;
  }
  ctx.section.number = e.found.number;
  ctx.section.total = e.found.total;
  ++ctx.counts.taken;
}

// The wanted part elsewhere in the file being read, as a mailbox that got a
// set's parts out of order holds it. The input moves to that part's data,
// and the scan comes back to where it started once the part is decoded.
bool SearchWithinInput(DecodeContext& ctx, PartIndex& index, uint32_t wanted) {
  if (!ctx.input || ctx.input->Path().empty()) return false;
  const std::string path = ctx.input->Path();
  const uint64_t here = ctx.input->Tell();
  const uint64_t resume = ctx.scanStart;
  const std::vector<std::size_t> parts = index.WithinParts(ctx, path, ctx.section.id, wanted);
  const std::vector<PartIndex::Entry>& within = index.Within(ctx, path);
  for (const std::size_t at : parts) {
    const PartIndex::Entry& e = within[at];
    if (e.dataPosition == here) continue;
    if (TargetHolding(ctx, {path, e.dataPosition}) >= 0) continue;
    TakeFoundPart(ctx, e);
    ctx.input->Seek(e.dataPosition);
    ctx.resumeAt = resume;
    return true;
  }
  return false;
}

}  // namespace

bool SearchPart(DecodeContext& ctx, PartIndex& index, uint32_t wanted) {
  char status[64];
  std::snprintf(status, sizeof status, "Searching for multipart file # %lu...",
                static_cast<unsigned long>(wanted));
  ctx.ui.SetStatus(status);
  if (!ctx.options.Files) return false;

  const FileList& files = *ctx.options.Files;
  // A part some target already took is not found again for another.
  for (std::size_t from = 0; !ctx.run.skipRequested;) {
    const std::size_t i = index.NextCandidate(ctx, ctx.section.id, wanted, from);
    if (i == PartIndex::kNone) break;
    from = i + 1;
    const PartIndex::Entry* e = index.Get(ctx, i);
    std::unique_ptr<TextInput> input = ctx.NewInput();
    if (ctx.OpenListed(*input, files[i]) != FileCause::None) {
      ctx.SpareInput(std::move(input));
      continue;
    }
    input->Seek(e->dataPosition);
    TakeFoundPart(ctx, *e);
    ctx.SpareInput(std::exchange(ctx.input, std::move(input)));
    if (i < ctx.doneMarks.size()) ctx.doneMarks[i] = 1;
    ctx.inputSwitched = true;
    return true;
  }
  return SearchWithinInput(ctx, index, wanted);
}

}  // namespace korv
