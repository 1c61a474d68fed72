// SPDX-License-Identifier: MIT
#include "decode/set_placement.h"

#include "codecs/format_table.h"
#include "decode/join_ledger.h"
#include "platform/files.h"

namespace korv {

// An empty path from StageSet ends the work here, before the target is named. StagedPath and
// Replace go into the ledger entry before PartJoined runs, because that call may find the set
// whole with this very part and place it from those two fields.
bool SetPlacement::StartSet(FileOutput& out, const std::string& path, TargetNaming& naming,
                            const BodyResult& body) {
  const std::string kept = stage_.StageSet(out, path);
  if (kept.empty()) return false;
  naming.Name(path);
  if (SectionEntry* e = ctx_.joins.Target(ctx_.section.target)) {
    e->StagedPath = kept;
    e->Replace = ctx_.section.replace;
  }
  PartJoined(body);
  return true;
}

// The part is noted as joined and its checks are recorded before PlaceIfWhole asks whether the set
// is whole. Were the checks noted last, a bad final part would come too late to keep the set from
// taking its final name.
void SetPlacement::PartJoined(const BodyResult& body) {
  NoteJoined(ctx_);
  ctx_.joins.NoteChecks(ctx_.section.target, body.btoa, body.checkFailed || body.damaged);
  PlaceIfWhole(ctx_.section.target);
}

void SetPlacement::YencPartWritten(const std::string& yencName, const std::string& path,
                                   bool newFile, const BodyResult& body) {
  const YencPartFacts facts{body.yencEnd.hasCrc32, body.yencEnd.crc32, body.checkFailed,
                            body.damaged, body.endedInsideData};
  YencSet* set = ctx_.joins.NoteYencPart(yencName, ctx_.section.yenc, path, newFile,
                                         stage_.SetFile(), ctx_.section.replace, facts);
  // With no set handed back there is nothing to place, and the part is just recorded in the
  // ledger.
  if (set) PlaceYenc(*set);
}

void SetPlacement::PlaceIfWhole(int target) {
  SectionEntry* e = ctx_.joins.WholeTarget(target);
  if (!e) return;
  // CheckFailed is tested first, so a set already known to be bad is not read again for its digest
  // and brings no second message. The digest is compared just for formats whose table row has
  // contentMd5.
  if (e->CheckFailed ||
      (FormatOf(e->Format).facts.contentMd5 && !ContentMd5Fits(e->StagedPath, e->Md5))) {
    ++ctx_.outcome.failed;  // said; kept as it is
    return;
  }
  // If placing fails, StagedPath stays, so the entry still tells where the joined data lies.
  if (stage_.PlaceSet(e->StagedPath, e->OutputPath, e->Replace)) e->StagedPath.clear();
}

void SetPlacement::PlaceYenc(YencSet& set) {
  if (set.damaged) {
    ++ctx_.outcome.failed;  // said when the part was decoded
    return;
  }
  // A damaged set has returned by now, so this message concerns parts that raised no complaint
  // themselves but do not add up to the stated file.
  if (!JoinLedger::JoinedCrcFits(set, stage_.Reader())) {
    ++ctx_.outcome.failed;
    ctx_.ui.ShowMessage({"yEnc: CRC32 of the joined file is invalid:\n" + set.stagedPath +
                             "\nFile might not have decoded correctly.",
                         kCaptionError, Buttons::Ok, Icon::Warning});
    return;
  }
  if (stage_.PlaceSet(set.stagedPath, set.outputPath, set.replace)) set.stagedPath.clear();
}

bool SetPlacement::ContentMd5Fits(const std::string& path, const std::string& md5) {
  if (JoinLedger::ContentMd5Fits(path, md5, stage_.Reader())) return true;
  ctx_.ui.ShowMessage({"MIME: Content-MD5 of the decoded file does not match:\n" + path +
                           "\nFile might not have decoded correctly.",
                       kCaptionError, Buttons::Ok, Icon::Warning});
  return false;
}

void SetPlacement::ReportIncomplete() {
  DecodeOutcome& outcome = ctx_.outcome;
  // Taken before the join-all step, so that a failure counted there also shows in the comparison
  // below. With 2 problems before and a joined file that fails its check, the sum is 3, and the
  // report's lines add no further incomplete.
  const uint64_t problemsBefore = outcome.incomplete + outcome.skipped + outcome.failed;
  // Joining all ends with the run: what was joined is the file, unless the
  // run was stopped before its end.
  if (ctx_.options.Join == JoinMode::JoinAll && !ctx_.joins.targets.empty()) {
    SectionEntry& e = ctx_.joins.targets.front();
    if (!e.StagedPath.empty() && !e.OutputPath.empty() && !ctx_.run.abortRequested) {
      if (e.CheckFailed) {
        ++outcome.failed;  // said when the part was decoded
      } else if (stage_.PlaceSet(e.StagedPath, e.OutputPath, e.Replace)) {
        e.StagedPath.clear();
      }
    }
  }
  // Called after the placing above, so a joined file that just got its name already has an empty
  // StagedPath. The callback tells whether a partial file can be probed without an error.
  const IncompleteReport report = ctx_.joins.Report(
      [](const std::string& staged) { return ProbeFile(staged) == FileCause::None; });
  outcome.incomplete += report.incomplete;
  outcome.skipped += report.skipped;
  if (report.lines.empty()) return;
  // Whatever is reported makes the run incomplete, counted above or not.
  if (outcome.incomplete + outcome.skipped + outcome.failed == problemsBefore) ++outcome.incomplete;
  std::string text;
  for (std::size_t i = 0; i < report.lines.size(); ++i) text += (i ? "\n" : "") + report.lines[i];
  if (report.more > 0) text += "\n... and " + std::to_string(report.more) + " more";
  ctx_.ui.ShowMessage({text, kAppTitle, Buttons::Ok, Icon::Warning});
}

}  // namespace korv
