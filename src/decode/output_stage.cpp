// SPDX-License-Identifier: MIT
#include "decode/output_stage.h"

#include "decode/input_failure.h"
#include "decode/output_conflicts.h"
#include "platform/binary_input.h"
#include "platform/files.h"

namespace korv {

void OutputStage::NotSettled(ResolveResult r) {
  ++ctx_.outcome.skipped;
  if (r == ResolveResult::Abort) ctx_.run.RequestAbort();
}

// Written under a temporary name beside the final one and put in place only
// when the section ended well: a cut-short output never looks finished. In
// the run's own open directory of the path, never through the path.
bool OutputStage::Open(FileOutput& out, std::string& path) {
  auto stage = [&] {
    OutputDir dir;
    const FileCause c = ctx_.outputDirs.Held(DirectoryPart(path), dir);
    return c == FileCause::None ? out.OpenStaged(dir) : c;
  };
  FileCause cause = stage();
  while (cause == FileCause::FileNotFound && ForgetOutputDirectory(ctx_, DirectoryPart(path))) {
    // The directory, there for an earlier output, was not looked at again and
    // is gone: settle the path as for any missing directory.
    OutputAction retry = OutputAction::NewFile;
    if (const ResolveResult r = SettleOutputName(ctx_, path, retry); r != ResolveResult::Go) {
      NotSettled(r);
      return false;
    }
    cause = stage();
  }
  if (cause == FileCause::None) return true;
  ++ctx_.outcome.failed;
  ShowFileFailure(kOutputOpenError, path, cause);
  return false;
}

bool OutputStage::OpenAppend(FileOutput& out, const std::string& path, bool staged) {
  OutputDir dir;
  FileCause cause = ctx_.outputDirs.Held(DirectoryPart(path), dir);
  if (cause == FileCause::None)
    cause = out.Open(dir, NamePart(path), staged ? OpenMode::AppendExisting : OpenMode::Append);
  if (cause == FileCause::None) return true;
  ++ctx_.outcome.failed;
  ShowFileFailure(kOutputOpenError, path, cause);
  return false;
}

bool OutputStage::Commit(FileOutput& out, std::string& path) {
  for (;;) {
    OutputDir dir;
    FileCause cause = ctx_.outputDirs.Held(DirectoryPart(path), dir);
    if (cause == FileCause::None) cause = out.Commit(dir, NamePart(path), ctx_.section.replace);
    if (cause == FileCause::None) return true;
    if (cause != FileCause::FileExists) {
      KeepCutShort(out, path, cause);
      return false;
    }
    // The name was taken while the section was decoded (another run writing
    // into the same directory): settle a new one, as for any taken name. The
    // path is settled already, so it is not placed and named again.
    OutputAction retry = OutputAction::NewFile;
    ctx_.section.replace = false;
    if (const ResolveResult r = SettleOutputName(ctx_, path, retry); r != ResolveResult::Go) {
      out.Discard();
      NotSettled(r);
      return false;
    }
  }
}

std::string OutputStage::StageSet(FileOutput& out, const std::string& path) {
  const std::string kept = out.KeepPartial(path);
  if (kept.empty()) {
    ++ctx_.outcome.failed;
    ShowFileFailure(kOutputWriteError, path, FileCause::Generic, "Nothing was kept.");
    return kept;
  }
  setFile_ = kept;
  return kept;
}

// A name taken meanwhile (another run) is settled again, as for any taken
// name.
bool OutputStage::PlaceSet(std::string& staged, std::string& path, bool replace) {
  OutputDir from;
  FileCause made = ctx_.outputDirs.Get(DirectoryPart(staged), from);
  // Only the regular file this run made is named: not what another process
  // may have put in its place (a link, a directory).
  if (made == FileCause::None) made = from.Probe(NamePart(staged));
  if (made != FileCause::None) {
    ++ctx_.outcome.failed;
    ShowFileFailure(kOutputOpenError, staged, made);
    staged.clear();
    return false;
  }
  for (;;) {
    OutputDir to;
    FileCause cause = ctx_.outputDirs.Get(DirectoryPart(path), to);
    if (cause == FileCause::None)
      cause = PlaceFile(from, NamePart(staged), to, NamePart(path), replace);
    if (cause == FileCause::None) break;
    if (cause != FileCause::FileExists) {
      ++ctx_.outcome.failed;
      ShowFileFailure(kOutputWriteError, path, cause, "The file is kept as:\n" + staged);
      return false;
    }
    OutputAction retry = OutputAction::NewFile;
    ctx_.section.replace = false;
    const ResolveResult r = SettleOutputName(ctx_, path, retry);
    replace = ctx_.section.replace;
    if (r != ResolveResult::Go) {
      NotSettled(r);
      return false;
    }
  }
  List(path, true);
  return true;
}

void OutputStage::List(const std::string& path, bool whole) {
  if (ctx_.options.Outputs) ctx_.options.Outputs->push_back(path);
  if (whole) {
    ctx_.outcome.Written(path);
  } else {
    ++ctx_.outcome.failed;
  }
}

bool OutputStage::KeepDespiteCheck(FileOutput& out, const std::string& path) {
  const Answer a = ui_.ShowMessage(
      {"The data does not fit its check values:\n" + path +
           "\nKeep it under this name all the same? No keeps it as:\n" + path + ".partial",
       kCaptionFileError, Buttons::YesNo, Icon::Question, true});
  if (a == Answer::Yes) return true;
  const std::string kept = out.KeepPartial(path);
  ++(kept.empty() ? ctx_.outcome.failed : ctx_.outcome.partial);
  if (!kept.empty()) ctx_.outcome.partialPaths.push_back(kept);
  // The question named PATH.partial; a name taken meanwhile is said.
  if (kept != path + ".partial") {
    const std::string where =
        kept.empty() ? std::string("Nothing was kept.") : "The part written is kept as:\n" + kept;
    ui_.ShowMessage({"The data does not fit its check values:\n" + path + "\n" + where,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  }
  return false;
}

// Never in the list of written files.
void OutputStage::KeepCutShort(FileOutput& out, const std::string& path, FileCause cause,
                               CutShort why, FileCause readCause) {
  // On a full disk the part written would only keep the space from the
  // sections after it.
  std::string kept;
  // The user's own cancel is no error: asked whether the part written is
  // worth keeping, and by default it is removed.
  const bool cancelled = ctx_.run.abortRequested && cause == FileCause::None &&
                         readCause == FileCause::None && why == CutShort::Stopped;
  if (cancelled) {
    skipCounted_ = true;
    if (ui_.ShowMessage({std::string(kDecodingCancelled) + "\nKeep the part written of:\n" + path +
                             "\nas " + path + ".partial?",
                         kAppTitle, Buttons::YesNo, Icon::Question, true, true}) != Answer::Yes) {
      out.Discard();
      return;
    }
    kept = out.KeepPartial(path);
    ++(kept.empty() ? ctx_.outcome.failed : ctx_.outcome.partial);
    if (!kept.empty()) ctx_.outcome.partialPaths.push_back(kept);
    // Said also where nobody was asked (a stop signal, an unattended run).
    ui_.ShowMessage(
        {kept.empty() ? std::string("Nothing was kept.") : "The part written is kept as:\n" + kept,
         kAppTitle, Buttons::Ok, Icon::Information});
    return;
  }
  if (cause == FileCause::DiskFull) {
    out.Discard();
  } else {
    kept = out.KeepPartial(path);
  }
  ++(kept.empty() ? ctx_.outcome.failed : ctx_.outcome.partial);
  if (!kept.empty()) ctx_.outcome.partialPaths.push_back(kept);
  // A skip that cut this section short is said by it.
  skipCounted_ = skipCounted_ || ctx_.run.skipRequested;
  const std::string where =
      kept.empty() ? std::string("Nothing was kept.") : "The part written is kept as:\n" + kept;
  if (cause != FileCause::None) {
    ShowFileFailure(kOutputWriteError, path, cause, where);
    // This input's remaining sections would fail the same way.
    ctx_.run.RequestSkip();
    skipCounted_ = true;
  } else if (readCause != FileCause::None) {
    ShowReadFailure(readCause, where);
  } else if (why == CutShort::DataCutOff) {
    ui_.ShowMessage({"The data ends before its end line:\n" + path + "\n" + where,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  } else if (why == CutShort::TextInsideData) {
    ui_.ShowMessage({"Decoding stopped before the end of:\n" + path +
                         "\nA line that is no Base64 data stands inside the data.\n" + where,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  } else {
    ui_.ShowMessage({"Decoding stopped before the end of:\n" + path + "\n" + where,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  }
}

void OutputStage::TakeBack(FileOutput& out, uint64_t before, const std::string& path, bool cutShort,
                           FileCause readCause) {
  const FileCause why = out.Cause();
  const bool restored = out.RollBack(before);
  out.Close();
  ++ctx_.outcome.failed;
  skipCounted_ = skipCounted_ || cutShort;
  const std::string kept = restored
                               ? "The section was not joined; the file holds the parts before it."
                               : "The section was cut short inside the file.";
  if (why != FileCause::None) {
    ShowFileFailure(kOutputWriteError, path, why, kept);
    ctx_.run.RequestSkip();
    skipCounted_ = true;
  } else if (readCause != FileCause::None) {
    ShowReadFailure(readCause, path + "\n" + kept);
  } else {
    ui_.ShowMessage({"Decoding stopped:\n" + path + "\n" + kept, kCaptionFileError, Buttons::Ok,
                     Icon::Warning});
  }
}

// A read error ends the input early, like its end would; say so, since the
// sections it held may be missing or cut short (unless the section it cut
// short said so already).
void OutputStage::ReportReadError() {
  if (!ctx_.input || ctx_.input->ErrorCause() == FileCause::None || readErrorShown_) return;
  ++ctx_.outcome.failed;  // the section it cut, if any, said so and was counted
  ShowReadFailure(ctx_.input->ErrorCause(), std::string());
}

void OutputStage::ShowReadFailure(FileCause cause, const std::string& more) {
  readErrorShown_ = ctx_.input->ErrorCause() != FileCause::None;
  std::string text = "Error reading input file:\n" + ctx_.input->Path();
  const char* why = FileCauseText(cause);
  if (*why) text += std::string("\n") + why;
  if (!more.empty()) text += "\n" + more;
  ui_.ShowMessage({text, kCaptionFileError, Buttons::Ok, Icon::Error});
}

void OutputStage::ShowFileFailure(const char* lead, const std::string& path, FileCause cause,
                                  const std::string& more) {
  std::string text = lead + path;
  const char* why = FileCauseText(cause);
  if (*why) text += std::string("\n") + why;
  if (!more.empty()) text += "\n" + more;
  ui_.ShowMessage({text, kCaptionFileError, Buttons::Ok, Icon::Error});
}

ReadBackFn OutputStage::Reader() {
  return
      [this](const std::string& path, const std::function<void(const char*, std::size_t)>& take) {
        constexpr std::size_t kChunk = 256 * 1024;
        BinaryInput in;
        if (in.Open(path) != FileCause::None) return false;
        Buffer buf = alloc_.Allocate(kChunk);
        if (!buf) return false;
        for (std::size_t n; (n = in.Read(buf.get(), kChunk)) > 0;) take(buf.get(), n);
        return true;
      };
}

void OutputStage::SyncDirectories() {
  std::string dir;
  if (const FileCause cause = ctx_.outputDirs.SyncNamed(dir); cause != FileCause::None) {
    ++ctx_.outcome.failed;
    ShowFileFailure(kOutputWriteError, dir, cause,
                    "The files named there may not have reached the disk.");
  }
  ctx_.outputDirs.Clear();
}

}  // namespace korv
