// SPDX-License-Identifier: MIT
#include "decode/section_route.h"

#include <algorithm>

#include "codecs/format_table.h"
#include "decode/body_reader.h"
#include "decode/yenc_sets.h"

namespace korv {

SectionRoute SectionRouter::Route(SectionKind kind, std::size_t input) {
  SectionRoute route;
  SectionValues& s = ctx_.section;
  const bool joinAll = ctx_.options.Join == JoinMode::JoinAll;
  if (RefuseYencPart()) {
    route.result = SectionRoute::Pass;
    return route;
  }
  route.byOffset = BodyReader::JoinsByOffset(ctx_);
  route.yencName = s.name;
  s.name = ctx_.inputDirectory + s.name;
  if (route.byOffset) {
    if (YencSet* set = ctx_.joins.FindYenc(route.yencName, s.yenc);
        set && !set->outputPath.empty()) {
      // A part of a file that is whole already is a copy of one it holds;
      // the named file is never written again.
      if (set->done) {
        ++ctx_.counts.metAgain;
        route.result = SectionRoute::Pass;
        return route;
      }
      s.name = set->outputPath;
      s.joinFile = set->stagedPath;
      route.action = OutputAction::Append;
    }
  }
  // A section joined with others is whole only once its set is: the
  // report at the end tells.
  if (!s.id.empty() || route.byOffset || joinAll) ctx_.joins.NoteJoinedInput(input);
  // A file sent as it is, beside the encoded ones, is never part of their join.
  route.joinsAll = joinAll && !s.unencoded;
  // Without joining, every part is a file of its own: no target, no
  // search for the parts around it.
  const bool joins = ctx_.options.Join != JoinMode::NoJoin;
  if (!route.byOffset && joins && (kind == SectionKind::Multipart || route.joinsAll)) {
    const std::string proposed = s.name;
    const CodeFormat format = s.format;
    const std::size_t targets = ctx_.joins.targets.size();
    const MultipartResult r = ResolveMultipart(ctx_, partIndex_);
    if (r == MultipartResult::Stop || r == MultipartResult::Pass) {
      route.result = r == MultipartResult::Stop ? SectionRoute::Stop : SectionRoute::Pass;
      return route;
    }
    route.action = r == MultipartResult::Continue ? OutputAction::Append : OutputAction::NewFile;
    // The target's path is then the one settled for this section.
    route.namesTarget = ctx_.joins.targets.size() > targets;
    if (r == MultipartResult::Continue && s.name.empty()) {
      // The section that was to name this target was passed over. Nothing
      // is appended to a path the user never accepted: joining all starts
      // afresh with this section, a message's later parts are passed over.
      if (!joinAll) {
        route.result = SectionRoute::Pass;
        return route;
      }
      s.name = proposed;
      s.format = format;
      ctx_.joins.targets.front().Format = format;
      route.action = OutputAction::NewFile;
      route.namesTarget = true;
    }
  }
  if (!joins) ctx_.joins.NameUnjoinedPart(s, ctx_.inputDirectory);
  return route;
}

bool SectionRouter::RefuseYencPart() {
  const YencPlace& place = ctx_.section.yenc;
  if (!FormatOf(ctx_.section.format).facts.joinsByOffset ||
      ctx_.options.Join != JoinMode::AutoJoin || !ctx_.section.id.empty() ||
      !(place.OfSeveral() || place.IsPart()))
    return false;
  // Only a place this input can't tell needs the others' sizes.
  std::string problem = YencPlaceProblem(place, ctx_.input->Length());
  if (!problem.empty()) problem = YencPlaceProblem(place, LargestInput());
  if (problem.empty()) return false;
  ++ctx_.outcome.failed;
  std::string part = "yEnc part " + std::to_string(place.part);
  if (place.total) part += " of " + std::to_string(place.total);
  ctx_.ui.ShowMessage(
      {part + " of " + ctx_.section.name + ": " + problem + "!\nThe part was not decoded.",
       kCaptionError, Buttons::Ok, Icon::Warning});
  return true;
}

uint64_t SectionRouter::LargestInput() {
  uint64_t most = ctx_.input->Length();
  if (!largestInput_) {
    const bool listed = !ctx_.options.ClipboardSource && ctx_.options.Files;
    largestInput_ = listed ? LargestFile(*ctx_.options.Files) : 0;
  }
  return std::max(most, *largestInput_);
}

}  // namespace korv
