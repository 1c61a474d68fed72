// SPDX-License-Identifier: MIT
#include "decode/multipart.h"

#include <cstdio>
#include <memory>

#include "decode/scanner.h"
#include "platform/files.h"

namespace korv {

namespace {

// A candidate is read only up to its first header, so a small buffer will do.
constexpr std::size_t kCandidateBuffer = 16 * 1024;

bool HasNothingToJoin(const DecodeContext& ctx) {
  return ctx.options.Join != JoinMode::JoinAll && ctx.section.id.empty();
}

SectionEntry* FindTarget(DecodeContext& ctx) {
  if (ctx.options.Join == JoinMode::JoinAll) {
    return ctx.sections.empty() ? nullptr : &ctx.sections.front();
  }
  for (SectionEntry& e : ctx.sections) {
    if (e.Id == ctx.section.id) return &e;  // ids compare exactly, with case
  }
  return nullptr;
}

}  // namespace

const PartIndex::Entry* PartIndex::Get(DecodeContext& ctx, std::size_t index) {
  if (index >= entries_.size()) entries_.resize(index + 1);
  if (entries_[index]) return entries_[index].get();
  if (!scratch_) scratch_ = std::make_unique<TextInput>(kCandidateBuffer);
  if (scratch_->Open((*ctx.options.Files)[index]) != FileCause::None) return nullptr;
  auto e = std::make_unique<Entry>();
  e->format = ctx.options.Format;
  // The scan notes a btoa header's version; that belongs to the section at
  // hand unless this candidate is taken.
  const bool btoaVersion5 = ctx.btoaVersion5;
  const std::string boundary = ctx.mimeBoundary;
  e->result = ScanHeader(ctx, *scratch_, e->format, e->found);
  e->btoaVersion5 = ctx.btoaVersion5;
  ctx.btoaVersion5 = btoaVersion5;
  ctx.mimeBoundary = boundary;
  e->dataPosition = scratch_->Tell();
  scratch_->Close();
  if (ctx.run.skipRequested) return nullptr;  // cut short: not what the file holds
  entries_[index] = std::move(e);
  return entries_[index].get();
}

MultipartResult ResolveMultipart(DecodeContext& ctx, PartIndex& index) {
  if (HasNothingToJoin(ctx)) return MultipartResult::New;
  SectionValues& s = ctx.section;
  SectionEntry* target = FindTarget(ctx);
  if (!target) {
    if (s.number > 1 && !SearchPart(ctx, index, 1)) return MultipartResult::Stop;
    ctx.sections.push_back({s.id, s.total, s.number, s.name, ctx.options.Format});
    return MultipartResult::New;
  }
  const uint32_t last = target->LastPart;
  if (last != 0 && s.number != last + 1 && !SearchPart(ctx, index, last + 1)) {
    return MultipartResult::Stop;
  }
  target->LastPart = s.number;
  s.name = target->OutputPath;
  ctx.options.Format = target->Format;
  return MultipartResult::Continue;
}

void UpdateMultipart(DecodeContext& ctx, const std::string& outputPath) {
  if (HasNothingToJoin(ctx)) return;
  if (SectionEntry* target = FindTarget(ctx)) target->OutputPath = outputPath;
}

bool SearchPart(DecodeContext& ctx, PartIndex& index, uint32_t wanted) {
  char status[64];
  std::snprintf(status, sizeof status, "Searching for multipart file # %lu...",
                static_cast<unsigned long>(wanted));
  ctx.ui.SetStatus(status);
  if (!ctx.options.Files) return false;

  const FileList& files = *ctx.options.Files;
  for (std::size_t i = 0; i < files.size() && !ctx.run.skipRequested; ++i) {
    if (i < ctx.doneMarks.size() && ctx.doneMarks[i]) continue;
    const PartIndex::Entry* e = index.Get(ctx, i);
    if (!e || e->result != kMultipartSection || e->found.number != wanted ||
        e->found.id != ctx.section.id) {
      continue;
    }
    auto input = std::make_unique<TextInput>(ctx.textBufferSize);
    if (input->Open(files[i]) != FileCause::None) continue;
    input->Seek(e->dataPosition);
    // The first part carries the enclosed headers: its format and name are the
    // message's. A later part implies neither; its target supplies them.
    if (wanted == 1) {
      if (ctx.options.Detect != DetectMode::Manual) ctx.options.Format = e->format;
      ctx.btoaVersion5 = e->btoaVersion5;
      if (!e->found.name.empty())
        ctx.section.name = DirectoryPart(ctx.section.name) + e->found.name;
      ctx.section.nameGenerated = e->found.nameGenerated;
    }
    ctx.section.number = e->found.number;
    ctx.section.total = e->found.total;
    ctx.input = std::move(input);
    if (i < ctx.doneMarks.size()) ctx.doneMarks[i] = 1;
    ctx.inputSwitched = true;
    return true;
  }
  return false;
}

}  // namespace korv
