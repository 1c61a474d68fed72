// SPDX-License-Identifier: MIT
// A TNEF container (winmail.dat), a MIME part or an input of its own,
// unpacked into the files it carries: each attachment under its own name,
// an embedded message as NAME.eml with its attachments beside it, and, when
// asked, the message's HTML or RTF body. The container is kept as well
// unless the run is told to drop it and everything in it was written whole.
#include "decode/decode_operation.h"
#include "decode/input_failure.h"
#include "decode/output_conflicts.h"
#include "decode/safe_name.h"
#include "decode/tnef.h"
#include "platform/files.h"

namespace korv {
namespace {

// The container's name without its extension ("winmail.dat": "winmail").
std::string Stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool DecodeOperation::WriteTnefFile(const TnefUnpack& at, const std::string& name,
                                    const std::function<bool(Output&, bool&)>& write,
                                    const TnefAttachment* from, std::string* written) {
  std::string path = at.directory + name;
  bool settled = false;
  if (at.fromInput) {
    OutputAction action = OutputAction::NewFile;
    const ResolveResult r = ResolveOutputName(ctx_, path, action);
    if (r != ResolveResult::Go) {
      ++ctx_.outcome.skipped;
      if (r == ResolveResult::Abort) ctx_.run.RequestAbort();
      return false;
    }
    settled = true;
  }
  InnerFile inner;
  if (from) {
    inner.damaged = from->damaged;
    inner.modified = from->modified;
  }
  if (WriteFork(
          path, settled, [&](Output& out) { return write(out, inner.damaged); }, &inner) !=
      ForkResult::Written)
    return false;
  if (written) *written = path;
  return true;
}

bool DecodeOperation::UnpackTnefStream(ByteSource& source, const TnefRange& stream,
                                       const TnefUnpack& at, unsigned depth) {
  TnefMessage message;
  std::string why;
  bool whole = true;
  const bool read = ReadTnef(
      source, stream, message,
      [&](const TnefAttachment& a) {
        if (!a.data) return true;  // nothing carried (a link to a file elsewhere)
        const TnefRange data = *a.data;
        if (!a.embedded) {
          // A mail attached as a file is decoded like any other input.
          std::string mail;
          whole &= WriteTnefFile(
              at, TnefSaveName(a),
              [&](Output& out, bool&) { return CopyTnefRange(source, data, out); }, &a,
              TnefMailAttachment(a) ? &mail : nullptr);
          if (!mail.empty()) unpackedMessages_.push_back(mail);
          return !ctx_.run.abortRequested;
        }
        const bool saved = WriteTnefFile(
            at, TnefSaveName(a),
            [&](Output& out, bool& damaged) {
              bool inside = false;
              const bool ok = WriteTnefMessage(source, data, out, inside);
              damaged = damaged || inside;
              return ok;
            },
            &a);
        whole &= saved;
        // Its attachments are saved as those of any message.
        if (depth + 1 < kTnefDepthLimit && !ctx_.run.abortRequested)
          whole &= UnpackTnefStream(source, data, at, depth + 1);
        return !ctx_.run.abortRequested;
      },
      why);
  if (!read) {
    ui_.ShowMessage({"The TNEF file can't be unpacked:\n" + at.title + "\n" + why,
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
    return false;
  }
  if (depth == 0 && ctx_.options.TnefBody && !ctx_.run.abortRequested) {
    const std::string stem = Stem(at.title.substr(at.title.rfind('/') + 1));
    if (message.html) {
      const TnefBody html = *message.html;
      // The HTML names its own character set: its bytes are written as they
      // stand, but for UTF-16, which is made UTF-8.
      whole &= WriteTnefFile(at, SafeFileName(stem + ".html"), [&](Output& out, bool&) {
        return html.utf16 ? CopyTnefText(source, html, message.charset, out)
                          : CopyTnefRange(source, html.range, out);
      });
    } else if (message.rtf) {
      const TnefRange rtf = *message.rtf;
      whole &= WriteTnefFile(at, SafeFileName(stem + ".rtf"), [&](Output& out, bool& damaged) {
        std::string fault;
        const bool ok = WriteTnefRtf(source, rtf, out, fault);
        if (!ok && !fault.empty() && !out.Failed()) damaged = true;
        return ok || damaged;
      });
    }
  }
  if (!message.damage.empty() && depth == 0) {
    ++ctx_.outcome.failed;
    ui_.ShowMessage({"The TNEF file is damaged:\n" + at.title + "\n" + message.damage +
                         "\nThe files that were whole in it are saved.",
                     kCaptionFileError, Buttons::Ok, Icon::Warning});
  }
  return whole && message.damage.empty();
}

bool DecodeOperation::UnpackTnef(FileOutput& container, const std::string& path) {
  if (!ctx_.section.tnef && !IsTnefName(NamePart(path))) return false;
  FileCause cause = FileCause::None;
  std::unique_ptr<ByteSource> source = container.ReadBack(cause);
  if (!source) return false;
  if (!StartsTnef(*source)) {
    // Only a part that says it is one is a TNEF file that can't be read.
    if (ctx_.section.tnef)
      ui_.ShowMessage({"The TNEF file can't be unpacked:\n" + path +
                           "\nThe data is no TNEF file.\nIt is kept whole under its own name.",
                       kCaptionFileError, Buttons::Ok, Icon::Warning});
    return false;
  }
  const TnefUnpack at{DirectoryPart(path), path, false};
  const bool whole = UnpackTnefStream(*source, TnefRange{0, source->Size()}, at, 0);
  // A part with a digest is kept so that the digest is checked.
  return whole && !ctx_.run.abortRequested && !ctx_.options.KeepContainers &&
         ctx_.section.md5.empty();
}

void DecodeOperation::DecodeUnpackedMessages() {
  // A message may hold a container that holds a message: the list grows
  // while it is read, each entry smaller than the one it came from.
  for (std::size_t m = 0; m < unpackedMessages_.size() && !ctx_.run.abortRequested; ++m) {
    const std::string path = unpackedMessages_[m];
    std::unique_ptr<TextInput> input = ctx_.NewInput();
    if (const FileCause cause = input->Open(path); cause != FileCause::None) {
      ctx_.SpareInput(std::move(input));
      ++ctx_.outcome.failed;
      ShowInputFailure(ui_, path, cause);
      continue;
    }
    ctx_.input = std::move(input);
    ctx_.inputTitle = NamePart(path);
    ctx_.inputDirectory = DirectoryPart(path);
    ctx_.section.Clear();
    ctx_.scanCount = 0;
    ctx_.mimeBoundary.clear();
    ctx_.declaredBoundaries.clear();
    ctx_.appleDoubleBoundary.clear();
    ctx_.appleDoubleName.clear();
    ctx_.run.skipRequested = false;
    stage_.StartInput();
    RunSections();
    stage_.ReportReadError();
    ctx_.SpareInput(std::move(ctx_.input));
  }
  unpackedMessages_.clear();
}

void DecodeOperation::UnpackTnefInput(ByteSource& source) {
  ++ctx_.counts.found;
  ++ctx_.outcome.sections;
  ctx_.section.Clear();
  const TnefUnpack at{ctx_.inputDirectory, ctx_.inputDirectory + ctx_.inputTitle, true};
  UnpackTnefStream(source, TnefRange{0, source.Size()}, at, 0);
}

}  // namespace korv
