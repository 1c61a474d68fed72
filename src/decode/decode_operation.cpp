// SPDX-License-Identifier: MIT
#include "decode/decode_operation.h"

#include <cstring>
#include <memory>

#include "codecs/format_table.h"
#include "codecs/quoted_printable.h"
#include "decode/multipart.h"
#include "decode/output_conflicts.h"
#include "decode/line_select.h"
#include "decode/scanner.h"
#include "decode/split_posts.h"
#include "host/work_thread.h"
#include "platform/files.h"
#include "platform/temp_file.h"

namespace korv {

DecodeOperation::DecodeOperation(const DecodeOptions& options, DecodeServices services)
    : services_(services),
      ui_(services.ui),
      ctx_(options, ui_, services.filenames, services.lineSelect, services.alloc) {
  if (!ctx_.options.tables) {
    BuildDecodeTables(ownTables_);
    ctx_.options.tables = &ownTables_;
  }
  ctx_.textBufferSize = services.textBufferSize;
}

const RunState& DecodeOperation::State() const { return ctx_.run; }

bool DecodeOperation::Failed() const { return failed_ || ui_.failureShown || ctx_.run.abortRequested; }

namespace {

// The line selection dialog, shown on the thread that serves the work thread.
class ForwardedLineSelect : public LineSelectPrompter {
 public:
  ForwardedLineSelect(WorkThread& thread, LineSelectPrompter& real) : thread_(thread), real_(real) {}
  bool Run(LineSelectModel& model) override {
    bool accepted = false;
    thread_.Call([&] { accepted = real_.Run(model); });
    return accepted;
  }

 private:
  WorkThread& thread_;
  LineSelectPrompter& real_;
};

}  // namespace

void DecodeOperation::Run() {
  if (ctx_.options.Priority.OwnThread()) {
    RunOnWorkThread();
    return;
  }
  ctx_.host.ResetProgress();
  if (ctx_.options.ClipboardSource) {
    RunClipboard();
  } else {
    RunFileList();
  }
}

void DecodeOperation::RunOnWorkThread() {
  WorkThread thread(services_.ui, services_.filenames, services_.clipboard);
  std::unique_ptr<ForwardedLineSelect> lines;
  if (services_.lineSelect != nullptr)
    lines = std::make_unique<ForwardedLineSelect>(thread, *services_.lineSelect);
  DecodeOptions options = ctx_.options;
  options.Priority = WorkPriority{};
  DecodeOperation work(options,
                       DecodeServices{thread.Ui(), thread.Filenames(), lines.get(),
                                      thread.ClipboardOrNull(), services_.random, services_.alloc,
                                      services_.textBufferSize});
  thread.Run(ctx_.options.Priority, [&work] { work.Run(); });
  ctx_.run = work.State();
  failed_ = work.Failed();
}

void DecodeOperation::RunFileList() {
  static const FileList kNoFiles;
  const FileList& files = ctx_.options.Files ? *ctx_.options.Files : kNoFiles;
  ctx_.doneMarks.assign(files.size(), 0);
  ctx_.sections.clear();
  ctx_.joinCount = 0;
  for (std::size_t i = 0; i < files.size() && !ctx_.run.abortRequested; ++i) {
    ctx_.inputSwitched = false;
    ctx_.run.skipRequested = false;
    auto input = std::make_unique<TextInput>(ctx_.textBufferSize);
    if (input->Open(files[i]) != FileCause::None) {
      ui_.ShowMessage({"Error opening: " + files[i], kCaptionFileError, Buttons::Ok, Icon::Error});
      continue;
    }
    ctx_.input = std::move(input);
    const FileList* sources = ctx_.options.SourceNames;
    const std::string& shown = sources && i < sources->size() ? (*sources)[i] : files[i];
    ctx_.inputTitle = NamePart(shown);
    ctx_.inputDirectory = DirectoryPart(shown);
    ctx_.section.Clear();
    ctx_.scanCount = 0;
    ctx_.mimeBoundary.clear();
    RunSections();
    ReportReadError();
    ctx_.input.reset();  // whichever listed file the search left open
    if (!ctx_.inputSwitched) ctx_.doneMarks[i] = 1;
  }
  Finish("Decode Operation Completed!", "Decode Operation Aborted!");
}

// A read error ends the input early, like its end would; say so, since the
// sections it held may be missing or cut short.
void DecodeOperation::ReportReadError() {
  if (!ctx_.input || ctx_.input->ErrorCause() == FileCause::None) return;
  ui_.ShowMessage({"Error reading input file:\n" + ctx_.input->Path(), kCaptionFileError,
                   Buttons::Ok, Icon::Error});
}

void DecodeOperation::RunClipboard() {
  ctx_.sections.clear();
  ctx_.joinCount = 0;
  ctx_.doneMarks.clear();  // every listed file counts as unmarked for the search
  std::string text;
  if (ReadClipboardText(text)) {
    std::string tempPath;
    int fd = -1;
    bool tempExists = false;
    if (MakeTempFileName(services_.random, tempPath, fd)) {
      ui_.SetStatus("Saving Clipboard Buffer to Temporary File...");
      FileOutput temp;
      temp.Adopt(fd, tempPath);
      temp.Write(text);
      tempExists = temp.Close();
      // A temporary file that could not be written whole is no use.
      if (!tempExists) RemoveFile(tempPath);
    }
    if (!tempExists) ctx_.run.RequestSkip();
    std::string().swap(text);

    if (!ctx_.run.skipRequested) {
      auto input = std::make_unique<TextInput>(ctx_.textBufferSize);
      if (input->Open(tempPath) == FileCause::None) {
        ctx_.input = std::move(input);
        ctx_.inputTitle = NamePart(tempPath) + " - (Temporary File)";
        // Outputs of clipboard text go to the working directory (the program's
        // own directory is a system directory here).
        ctx_.inputDirectory = CurrentDirectory();
        ctx_.section.Clear();
        ctx_.scanCount = 0;
        ctx_.mimeBoundary.clear();
        RunSections();
        ctx_.input.reset();
      }
    }
    if (tempExists) {
      RemoveFile(tempPath);
    } else {
      ui_.ShowMessage({"Unable to create temporary file for decoding!", kCaptionFileError,
                       Buttons::Ok, Icon::Warning});
    }
  }
  Finish("Decode from Clipboard Operation Completed!", "Decode from Clipboard Operation Aborted!");
}

bool DecodeOperation::ReadClipboardText(std::string& text) {
  Clipboard* clip = services_.clipboard;
  if (!clip || !clip->Open()) {
    ui_.ShowMessage(
        {"Cannot gain access to clipboard!", kCaptionClipboardError, Buttons::Ok, Icon::Warning});
    return false;
  }
  std::string data;
  if (!clip->GetText(data)) {
    clip->Close();
    ui_.ShowMessage(
        {"Error obtaining text from Clipboard!", kCaptionClipboardError, Buttons::Ok, Icon::Error});
    return false;
  }
  // The text ends at its first NUL, as clipboard text does.
  const std::size_t len = strnlen(data.data(), data.size());
  Buffer buf = services_.alloc.Allocate(len + 5);
  if (!buf) {
    clip->Close();
    ui_.ShowMessage({kNoMemory, kCaptionError, Buttons::Ok, Icon::None});
    failed_ = true;
    return false;
  }
  std::memcpy(buf.get(), data.data(), len);
  std::string().swap(data);
  text.assign(buf.get(), len);
  if (ctx_.options.EmptyClipboardAfterRead) clip->Empty();
  clip->Close();
  return true;
}

void DecodeOperation::RunSections() {
  const bool joinAll = ctx_.options.Join == JoinMode::JoinAll;
  while (!ctx_.run.skipRequested) {
    int state = FindNextSection(ctx_);
    if (state == kNoSection) break;
    SectionValues& s = ctx_.section;
    const bool byOffset = JoinsByOffset();
    const std::string yencName = s.name;
    s.name = ctx_.inputDirectory + s.name;
    if (byOffset) {
      if (YencSet* set = yencSets_.Find(yencName, s.yenc); set && !set->outputPath.empty()) {
        s.name = set->outputPath;
        state = 2;
      }
    }
    // Whether this section names its join target: the target's path is then
    // the one settled for this section.
    bool namesTarget = false;
    if (!byOffset && (state == kMultipartSection || joinAll)) {
      const std::string proposed = s.name;
      const CodeFormat format = ctx_.options.Format;
      const std::size_t targets = ctx_.sections.size();
      const MultipartResult r = ResolveMultipart(ctx_, partIndex_);
      if (r == MultipartResult::Stop) break;
      state = static_cast<int>(r);
      namesTarget = ctx_.sections.size() > targets;
      if (r == MultipartResult::Continue && s.name.empty()) {
        // The section that was to name this target was passed over. Nothing
        // is appended to a path the user never accepted: joining all starts
        // afresh with this section, a message's later parts are passed over.
        if (!joinAll) {
          s.Clear();
          continue;
        }
        s.name = proposed;
        ctx_.options.Format = format;
        ctx_.sections.front().Format = format;
        state = 1;
        namesTarget = true;
      }
    }
    if (ctx_.options.Join == JoinMode::NoJoin) {
      state = 1;
      s.id.clear();
    }
    std::string path = s.name;
    ResolveResult go = ResolveOutputName(ctx_, path, state);
    if (go == ResolveResult::Abort) {
      ctx_.run.RequestAbort();
      break;
    }
    if (go == ResolveResult::Go) {
      UpdateMultipart(ctx_, path);
      s.name = path;
      if (s.nameGenerated && state == 1)
        ui_.Notice(ctx_.inputTitle + ": a section without a file name is saved as " +
                   NamePart(path));
      if (DecodeSection(state) && byOffset) NoteYencPart(yencName, path, state);
      if (joinAll) ++ctx_.joinCount;
    } else {
      failed_ = true;  // the user passed over this section
      if (namesTarget) UpdateMultipart(ctx_, std::string());
    }
    s.Clear();
  }
  if (ctx_.run.skipRequested) failed_ = true;
}

bool DecodeOperation::JoinsByOffset() const {
  return ctx_.options.Format == CodeFormat::Yenc && ctx_.section.yenc.IsPart() &&
         ctx_.options.Join == JoinMode::AutoJoin && ctx_.section.id.empty();
}

void DecodeOperation::NoteYencPart(const std::string& yencName, const std::string& path,
                                   int state) {
  const YencPlace& place = ctx_.section.yenc;
  YencSet* set = yencSets_.Find(yencName, place);
  if (!set) set = &yencSets_.Add(yencName, place, path);
  if (state == 1) set->outputPath = path;  // the first part, or one the user sent elsewhere
  const uint64_t bytes = place.end >= place.begin && place.begin ? place.end - place.begin + 1 : 0;
  YencSets::NoteWritten(*set, place, bytes);
}

// Files posted in parts that are still missing some: one message at the end
// names every missing part, and the run counts as failed.
void DecodeOperation::ReportIncompleteSets() {
  std::vector<std::string> lines = yencSets_.IncompleteLines();
  yencSets_.Clear();
  // Parts of a split post are joined in order, so the first one missing
  // stopped the join.
  for (const SectionEntry& e : ctx_.sections) {
    if (!IsSplitPostId(e.Id) || e.OutputPath.empty() || e.LastPart >= e.Total) continue;
    lines.push_back("Missing part " + std::to_string(e.LastPart + 1) + " of " +
                    std::to_string(e.Total) + " of " + e.OutputPath);
  }
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  failed_ = true;
  ui_.ShowMessage({text, kAppTitle, Buttons::Ok, Icon::Warning});
}

bool DecodeOperation::DecodeSection(int state) {
  const std::string& path = ctx_.section.name;
  // A new output whose name was free is created exclusively, so a file that
  // appeared there meanwhile is never emptied.
  const OpenMode mode = state == 2                 ? OpenMode::Append
                        : ctx_.section.replace ? OpenMode::CreateTruncate
                                               : OpenMode::CreateNew;
  FileOutput out;
  if (out.Open(path, mode) != FileCause::None) {
    ui_.ShowMessage(
        {kOutputOpenError + path, kCaptionFileError, Buttons::Ok, Icon::Error});
    return false;
  }
  if (JoinsByOffset()) out.SeekTo(YencOffset(ctx_.section.yenc));
  ui_.SetStatus("Decoding: " + ctx_.inputTitle);
  CallDecoder(*ctx_.input, out);
  const bool written = out.Close();
  if (state == 1 && ctx_.options.Outputs) ctx_.options.Outputs->push_back(path);
  if (!written) {
    // What was written stays on disk and in the list; this input's remaining
    // sections would fail the same way.
    ui_.ShowMessage(
        {kOutputWriteError + path, kCaptionFileError, Buttons::Ok, Icon::Error});
    ctx_.run.RequestSkip();
  }
  return true;
}

void DecodeOperation::CallDecoder(TextInput& input, Output& output) {
  // Quoted-printable is a transfer encoding of MIME parts, not a code format.
  if (ctx_.section.quotedPrintable) {
    DecodeQuotedPrintable(input, output, ctx_.section.boundary, ctx_.host);
    return;
  }
  if (ctx_.section.splitPost &&
      (ctx_.options.Format == CodeFormat::UU || ctx_.options.Format == CodeFormat::XX)) {
    DecodeSplitPart(input, output);
    return;
  }
  const FormatRow& row = FormatOf(ctx_.options.Format);
  const DecodeCall call{input, output, *ctx_.options.tables, ctx_.host, ctx_.btoaVersion5};
  (ctx_.options.FastDecoding ? row.decodeFast : row.decode)(call);
}

// A part of a split post has no end line of its own (only the last part
// has one): the decoder is given the data lines alone, so that a signature
// or a "END --- CUT HERE" line after them is not taken for data.
void DecodeOperation::DecodeSplitPart(TextInput& input, Output& output) {
  const uint64_t end = SplitPartDataEnd(input, ctx_.options.Format);
  FileCause cause = FileCause::None;
  std::unique_ptr<ByteSource> file = FileSource::Open(input.Path(), cause);
  const FormatRow& row = FormatOf(ctx_.options.Format);
  if (!file) {
    row.decode({input, output, *ctx_.options.tables, ctx_.host, false});
    return;
  }
  TextInput data(ctx_.textBufferSize);
  data.Attach(std::make_unique<PrefixSource>(std::move(file), end));
  data.Seek(input.Tell());
  (ctx_.options.FastDecoding ? row.decodeFast
                             : row.decode)({data, output, *ctx_.options.tables, ctx_.host, false});
  input.Seek(data.Tell());
}

void DecodeOperation::Finish(const char* completed, const char* aborted) {
  ReportIncompleteSets();
  ctx_.doneMarks.clear();
  ctx_.sections.clear();
  const char* status = ctx_.run.abortRequested ? aborted : completed;
  ui_.SetStatus(status);
  ctx_.run.finished = true;
  ui_.OperationFinished(status);
}

}  // namespace korv
