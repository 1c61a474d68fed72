// SPDX-License-Identifier: MIT
// An AppleSingle file, a MIME part or an input of its own, split into the
// files a Mac keeps on other file systems: the data fork under the file's
// name, and its resource fork and Finder data as "._NAME", as an AppleDouble
// part is saved.
#include "decode/applesingle.h"
#include "decode/decode_operation.h"
#include "decode/output_conflicts.h"
#include "decode/safe_name.h"
#include "platform/files.h"

namespace korv {
namespace {

// The data fork's name: the one the AppleSingle file carries (a Mac name,
// in Mac Roman), else `fallback`.
std::string DataForkName(const AppleSingleLayout& layout, const std::string& fallback) {
  if (layout.realName.empty()) return fallback;
  std::string name = SafeFileName(layout.realName, "macintosh");
  return name.empty() ? fallback : name;
}

}  // namespace

DecodeOperation::ForkResult DecodeOperation::WriteFork(std::string& path, bool settled,
                                                       const std::function<bool(Output&)>& write,
                                                       InnerFile* inner) {
  const bool replaceBefore = ctx_.section.replace;
  ctx_.section.replace = settled && replaceBefore;
  auto result = [&](ForkResult r) {
    ctx_.section.replace = replaceBefore;
    return r;
  };
  auto settle = [&] {
    OutputAction action = OutputAction::NewFile;
    const ResolveResult r = SettleOutputName(ctx_, path, action);
    if (r == ResolveResult::Go) return true;
    ++ctx_.outcome.skipped;
    if (r == ResolveResult::Abort) ctx_.run.RequestAbort();
    return false;
  };
  if (!settled && !settle()) return result(ForkResult::Skipped);
  OutputDir dir;
  FileOutput out;
  FileCause cause = ctx_.outputDirs.Get(DirectoryPart(path), dir);
  if (cause == FileCause::None) cause = out.OpenStaged(dir);
  if (cause != FileCause::None) {
    ++ctx_.outcome.failed;
    ShowFileFailure(kOutputOpenError, path, cause);
    return result(ForkResult::Failed);
  }
  if (!write(out) || !out.Flush()) {
    KeepCutShort(out, path, out.Cause());
    return result(ForkResult::Failed);
  }
  if (inner && inner->modified) (void)out.SetModified(*inner->modified);  // a time is no data
  if (inner && inner->damaged) {
    const std::string kept = out.KeepPartial(path);
    ++(kept.empty() ? ctx_.outcome.failed : ctx_.outcome.partial);
    if (!kept.empty()) ctx_.outcome.partialPaths.push_back(kept);
    const std::string where =
        kept.empty() ? std::string("Nothing was kept.") : "The part written is kept as:\n" + kept;
    ui_.ShowMessage({"The data does not fit its check values:\n" + path + "\n" + where,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
    return result(ForkResult::Failed);
  }
  for (;;) {
    cause = ctx_.outputDirs.Held(DirectoryPart(path), dir);
    if (cause == FileCause::None) cause = out.Commit(dir, NamePart(path), ctx_.section.replace);
    if (cause == FileCause::None) break;
    if (cause != FileCause::FileExists) {
      KeepCutShort(out, path, cause);
      return result(ForkResult::Failed);
    }
    // Taken meanwhile: another name, as for any taken name.
    ctx_.section.replace = false;
    if (!settle()) {
      out.Discard();
      return result(ForkResult::Skipped);
    }
  }
  if (ctx_.options.Outputs) ctx_.options.Outputs->push_back(path);
  ctx_.outcome.Written(path);
  return result(ForkResult::Written);
}

bool DecodeOperation::WriteForks(ByteSource& source, const AppleSingleLayout& layout,
                                 std::string dataPath, bool settled) {
  const ForkResult data =
      WriteFork(dataPath, settled, [&](Output& out) { return WriteDataFork(source, layout, out); });
  if (data == ForkResult::Failed) return false;
  if (!layout.HasMacData() || ctx_.run.abortRequested) return true;
  // Named for the data fork as it was settled.
  std::string macPath = DirectoryPart(dataPath) + SafeFileName("._" + NamePart(dataPath));
  return WriteFork(macPath, false, [&](Output& out) {
           return WriteAppleDouble(source, layout, out);
         }) != ForkResult::Failed;
}

bool DecodeOperation::SplitAppleSingle(FileOutput& container, const std::string& path) {
  FileCause cause = FileCause::None;
  std::unique_ptr<ByteSource> source = container.ReadBack(cause);
  if (!source) return false;
  AppleSingleLayout layout;
  std::string why;
  if (!ReadAppleSingle(*source, layout, why)) {
    ui_.ShowMessage({"The AppleSingle file can't be split:\n" + path + "\n" + why +
                         "\nIt is kept whole under its own name.",
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
    return false;
  }
  const std::string dataPath = DirectoryPart(path) + DataForkName(layout, NamePart(path));
  // The name the container was settled under is free for its data fork.
  const bool settled = dataPath == path;
  return WriteForks(*source, layout, dataPath, settled);
}

void DecodeOperation::SplitAppleSingleInput(ByteSource& source) {
  ++ctx_.counts.found;
  ++ctx_.outcome.sections;
  AppleSingleLayout layout;
  std::string why;
  if (!ReadAppleSingle(source, layout, why)) {
    ++ctx_.outcome.failed;
    ui_.ShowMessage({"The AppleSingle file can't be split:\n" + ctx_.inputTitle + "\n" + why +
                         "\nIt is left as it is.",
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
    return;
  }
  ctx_.section.Clear();
  std::string path = ctx_.inputDirectory + DataForkName(layout, ctx_.inputTitle);
  OutputAction action = OutputAction::NewFile;
  const ResolveResult r = ResolveOutputName(ctx_, path, action);
  if (r != ResolveResult::Go) {
    ++ctx_.outcome.skipped;
    if (r == ResolveResult::Abort) ctx_.run.RequestAbort();
    return;
  }
  WriteForks(source, layout, path, true);  // a failure is counted where it happened
}

}  // namespace korv
