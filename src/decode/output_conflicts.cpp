// SPDX-License-Identifier: MIT
#include "decode/output_conflicts.h"

#include "platform/files.h"

namespace korv {

namespace {

bool IsCurrentInput(const DecodeContext& ctx, const std::string& path) {
  return ctx.input && ctx.input->IsOpen() && !ctx.input->Path().empty() &&
         SameFile(path, ctx.input->Path());
}

// The path names the file being read or any listed input, by any path or link.
bool IsInputFile(const DecodeContext& ctx, const std::string& path) {
  if (IsCurrentInput(ctx, path)) return true;
  if (!ctx.options.Files) return false;
  for (const std::string& in : *ctx.options.Files) {
    if (SameFile(path, in)) return true;
  }
  return false;
}

// The probe of the output path: None when the file exists and opens. The
// name is looked at in the run's open directory: a directory replaced since
// (by a link to another one) is refused, not followed. A name that is not
// one plain component is never looked up.
FileCause ProbeOutput(DecodeContext& ctx, const std::string& dir, const std::string& name) {
  if (!PlainName(name)) return FileCause::BadPath;
  OutputDir held;
  FileCause cause = ctx.outputDirs.Get(dir, held);
  // A name is free only where its directory exists.
  if (cause == FileCause::FileNotFound) return FileCause::BadPath;
  if (cause != FileCause::None) return cause;
  cause = held.Probe(name);
  // Should the directory vanish before the output is made, opening the
  // output tells (see ForgetOutputDirectory).
  if (cause == FileCause::FileNotFound) ctx.outputDirectory = dir;
  return cause;
}

bool ConfirmAbort(DecodeContext& ctx) {
  return ctx.ui.ShowMessage({"Abort Decoding Operation?", kCaptionConfirm, Buttons::YesNo,
                             Icon::Question}) == Answer::Yes;
}

FilenameAnswer Ask(DecodeContext& ctx, const std::string& prompt, PromptReason reason,
                   const std::string& dir, const std::string& name) {
  const bool exists = reason == PromptReason::Exists;
  FilenameRequest request{prompt, dir,   name, true, std::string(), ctx.sectionSerial,
                          exists, reason};
  // Say which input the section comes from; the clipboard's text is read
  // from a temporary file, which would mean nothing to the user.
  if (ctx.options.ClipboardSource && !ctx.inputSwitched) {
    request.input = "the clipboard";
  } else if (ctx.input && !ctx.input->Path().empty()) {
    request.input = ctx.input->Path();
  }
  return ctx.filenames.AskFilename(request);
}

// The conflict prompt for a probe outcome (None: the file exists).
FilenameAnswer AskAbout(DecodeContext& ctx, FileCause cause, const std::string& dir,
                        const std::string& name) {
  return Ask(ctx, ProbePromptText(cause), ReasonOf(cause), dir, name);
}

// "Keep both": the first numbered name free in `dir`, looked at in the run's
// open directory like any output. False, with `probe` saying why, when the
// numbered names can't be had there.
bool TakeFreeName(DecodeContext& ctx, const std::string& dir, std::string& name, FileCause& probe) {
  for (unsigned long n = 1;; ++n) {
    std::string candidate = NumberedName(name, n);
    if (candidate.empty()) {
      probe = FileCause::BadPath;
      return false;
    }
    probe = ProbeOutput(ctx, dir, candidate);
    if (probe == FileCause::None) continue;
    if (probe != FileCause::FileNotFound) return false;
    name = std::move(candidate);
    return true;
  }
}

// An answer given once for every existing file: the section is settled
// without asking. False when the answer can't serve this file (overwriting
// an input, no free name): the user is asked about it.
bool ApplyExistingRule(DecodeContext& ctx, const std::string& dir, std::string& name,
                       std::string& path, ResolveResult& result) {
  if (!ctx.existingRule) return false;
  const FilenameResult rule = *ctx.existingRule;
  const bool namesInput = rule == FilenameResult::OkOverwrite && IsInputFile(ctx, path);
  // The standing answer was confirmed when it was given.
  switch (DecideName({name, FileCause::None, rule, namesInput, true}).step) {
    case NamingStep::Skip:
      result = ResolveResult::Skip;
      return true;
    case NamingStep::Replace:
      ctx.section.replace = true;
      result = ResolveResult::Go;
      return true;
    case NamingStep::TakeFreeName: {
      FileCause probe = FileCause::None;
      std::string free = name;
      if (!TakeFreeName(ctx, dir, free, probe)) return false;
      name = free;
      path = dir + name;
      result = ResolveResult::Go;
      return true;
    }
    default:
      return false;
  }
}

// The probe and the prompts. `name` is kept apart from `dir`: a "/" inside it
// must be refused, not taken for a directory.
ResolveResult Settle(DecodeContext& ctx, std::string dir, std::string name, std::string& path,
                     OutputAction& action) {
  FileCause probe = ProbeOutput(ctx, dir, name);
  // What the conflict prompt is about (None: the file exists).
  FileCause shown = probe;
  if (action == OutputAction::Append) {
    // A join target is a file this run made, checked when it was named (a
    // set being joined: its NAME.partial, the final name comes when it is
    // whole); it can still be the file being read when that file names itself.
    const std::string& joined = ctx.section.joinFile.empty() ? path : ctx.section.joinFile;
    if (!ctx.section.joinFile.empty())
      probe = ProbeOutput(ctx, DirectoryPart(joined), NamePart(joined));
    shown = probe;
    if (probe == FileCause::None && !IsCurrentInput(ctx, joined)) {
      if (!ctx.options.ConfirmJoin) return ResolveResult::Go;
      Answer a =
          ctx.ui.ShowMessage({"Join sections:\n" + path +
                                  "\n\nNo: save this section under another name.\n"
                                  "Cancel: skip this section.",
                              kCaptionConfirm, Buttons::YesNoCancel, Icon::Question, false, true});
      if (a == Answer::Yes) return ResolveResult::Go;
      if (a == Answer::Cancel) return ResolveResult::Skip;
      action = OutputAction::NewFile;
    }
  } else {
    const NamingDecision first = DecideName({name, probe});
    if (first.step == NamingStep::Write) return ResolveResult::Go;
    if (ResolveResult ruled;
        probe == FileCause::None && ApplyExistingRule(ctx, dir, name, path, ruled))
      return ruled;
    shown = first.cause;
  }

  // The conflict prompt, until the user names a usable path, skips or aborts.
  for (;;) {
    FilenameAnswer a = AskAbout(ctx, shown, dir, name);
    if (shown != FileCause::None) a.toAll = false;
    if (a.result != FilenameResult::Cancel && a.result != FilenameResult::Abort) {
      dir = a.directory;
      name = a.name;
      path = dir + name;
      action = OutputAction::NewFile;
      if (a.result != FilenameResult::KeepBoth) probe = ProbeOutput(ctx, dir, name);
    }
    bool confirmed = false;
    for (bool decided = false; !decided;) {
      const bool namesInput = probe == FileCause::None && a.result == FilenameResult::OkOverwrite &&
                              IsInputFile(ctx, path);
      const NamingDecision d = DecideName({name, probe, a.result, namesInput, confirmed});
      decided = true;
      switch (d.step) {
        case NamingStep::Write:
          return ResolveResult::Go;
        case NamingStep::Replace:
          if (a.toAll) ctx.existingRule = FilenameResult::OkOverwrite;
          ctx.section.replace = true;
          return ResolveResult::Go;
        case NamingStep::ConfirmOverwrite:
          shown = FileCause::None;
          if (ctx.ui.ShowMessage({kOverwriteQuestion, kCaptionConfirm, Buttons::YesNo,
                                  Icon::Question}) == Answer::Yes) {
            confirmed = true;
            decided = false;
          }
          break;
        case NamingStep::RefuseInput:
          ctx.ui.ShowMessage({kInputRefused + path, kCaptionFileError, Buttons::Ok, Icon::Error});
          shown = FileCause::None;
          break;
        case NamingStep::TakeFreeName:
          if (TakeFreeName(ctx, dir, name, probe)) {
            if (a.toAll) ctx.existingRule = FilenameResult::KeepBoth;
            path = dir + name;
            return ResolveResult::Go;
          }
          shown = probe;
          break;
        case NamingStep::Skip:
          if (a.toAll) ctx.existingRule = FilenameResult::Cancel;
          return ResolveResult::Skip;
        case NamingStep::ConfirmAbort:
          if (ConfirmAbort(ctx)) return ResolveResult::Abort;
          break;  // the same prompt again
        case NamingStep::Prompt:
          shown = d.cause;
          break;
      }
    }
  }
}

}  // namespace

ResolveResult ResolveOutputName(DecodeContext& ctx, std::string& path, OutputAction& action) {
  std::string dir = DirectoryPart(path);
  std::string name = NamePart(path);
  // A new section's path is the input directory followed by the header's name;
  // a "/" inside that name must not choose another directory, so keep the
  // whole remainder as the name and let the probe refuse it.
  const std::string& inDir = ctx.inputDirectory;
  if (action == OutputAction::NewFile && dir != inDir && path.size() > inDir.size() &&
      path.starts_with(inDir)) {
    dir = inDir;
    name = path.substr(inDir.size());
  }
  if (!ctx.options.DefaultDirectory.empty()) dir = ctx.options.DefaultDirectory;
  path = dir + name;

  if (action == OutputAction::NewFile && !ctx.options.UseDefaultFilename) {
    for (;;) {
      FilenameAnswer a = Ask(ctx, kAcceptDefaultName, PromptReason::DefaultName, dir, name);
      if (a.Accepted()) {
        dir = a.directory;
        name = a.name;
        path = dir + name;
        break;
      }
      if (a.result == FilenameResult::Cancel) return ResolveResult::Skip;
      if (ConfirmAbort(ctx)) return ResolveResult::Abort;
    }
  }

  return Settle(ctx, dir, name, path, action);
}

ResolveResult SettleOutputName(DecodeContext& ctx, std::string& path, OutputAction& action) {
  return Settle(ctx, DirectoryPart(path), NamePart(path), path, action);
}

bool ForgetOutputDirectory(DecodeContext& ctx, const std::string& dir) {
  if (dir.empty() || dir != ctx.outputDirectory) return false;
  ctx.outputDirectory.clear();
  return true;
}

}  // namespace korv
