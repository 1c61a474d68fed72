// SPDX-License-Identifier: MIT
#include "decode/decode_operation.h"

#include <memory>

#include "codecs/decode_tables.h"
#include "decode/applesingle.h"
#include "decode/clipboard_input.h"
#include "decode/input_failure.h"
#include "decode/line_select.h"
#include "decode/scanner.h"
#include "decode/tnef.h"
#include "host/work_thread.h"
#include "platform/files.h"
#include "platform/input_prefetch.h"
#include "platform/temp_file.h"

namespace korv {

namespace {

// The run's options, with `own` tables when they bring none.
DecodeOptions WithTables(const DecodeOptions& options, DecodeTables& own) {
  DecodeOptions o = options;
  if (!o.tables) {
    BuildDecodeTables(own);
    o.tables = &own;
  }
  return o;
}

}  // namespace

DecodeOperation::DecodeOperation(const DecodeOptions& options, DecodeServices services)
    : services_(services),
      ui_(services.ui),
      ctx_(WithTables(options, ownTables_), ui_, services.filenames, services.lineSelect,
           services.alloc),
      stage_(ctx_, ui_, services.alloc),
      reader_(ctx_),
      router_(ctx_),
      placement_(ctx_, stage_) {
  ctx_.textBufferSize = services.textBufferSize;
  ctx_.openInput = services.openInput;
  ctx_.outputDirs.SetDurable(ctx_.options.Sync);
  reader_.UsePartIndex(router_.Parts());
}

const RunState& DecodeOperation::State() const { return ctx_.run; }

bool DecodeOperation::Failed() const { return !ctx_.outcome.Completed(); }

namespace {

// The line selection dialog, shown on the thread that serves the work thread.
class ForwardedLineSelect : public LineSelectPrompter {
 public:
  ForwardedLineSelect(WorkThread& thread, LineSelectPrompter& real)
      : thread_(thread), real_(real) {}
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
                                      services_.textBufferSize, services_.openInput});
  thread.Run(ctx_.options.Priority, [&work] { work.Run(); });
  ctx_.run = work.State();
  ctx_.outcome = work.Outcome();
}

void DecodeOperation::RunFileList() {
  static const FileList kNoFiles;
  const FileList& files = ctx_.options.Files ? *ctx_.options.Files : kNoFiles;
  ctx_.doneMarks.assign(files.size(), 0);
  ctx_.joins.Start(files.size());
  InputPrefetch ahead(files);
  ctx_.outcome.inputs.assign(files.size(), InputResult::NotReached);
  for (std::size_t i = 0; i < files.size() && !ctx_.run.abortRequested; ++i) {
    const DecodeOutcome::Tally before = ctx_.outcome.Now();
    currentInput_ = i;
    ui_.SetInput(i, files.size());
    ctx_.inputSwitched = false;
    stage_.StartInput();
    ctx_.run.skipRequested = false;
    std::unique_ptr<TextInput> input = ctx_.NewInput();
    if (std::unique_ptr<ByteSource> read = ahead.Take(i)) {
      input->Attach(std::move(read), files[i]);
    } else if (const FileCause cause = OpenListed(*input, files[i]); cause != FileCause::None) {
      ctx_.SpareInput(std::move(input));
      ++ctx_.outcome.failed;
      ctx_.outcome.inputs[i] = InputResult::Failed;
      // The source of the inputs (a mailbox on a server) has no more of
      // them; it says why itself, once.
      if (cause == FileCause::InputsEnded) break;
      ShowInputFailure(ui_, ShownName(i), cause);
      continue;
    }
    ctx_.input = std::move(input);
    const std::string& shown = ShownName(i);
    ctx_.inputTitle = NamePart(shown);
    ctx_.inputDirectory = DirectoryPart(shown);
    ctx_.StartScan();
    if (ByteSource* source = ctx_.input->Source(); source && StartsAppleSingle(*source)) {
      SplitAppleSingleInput(*source);
    } else if (source && StartsTnef(*source)) {
      UnpackTnefInput(*source);
    } else {
      RunSections();
    }
    stage_.ReportReadError();
    ctx_.SpareInput(std::move(ctx_.input));  // whichever listed file the search left open
    DecodeUnpackedMessages();
    if (!ctx_.inputSwitched) ctx_.doneMarks[i] = 1;
    ctx_.outcome.inputs[i] = ctx_.outcome.ResultSince(before, ctx_.run.abortRequested);
  }
  currentInput_ = kNoInput;
  Finish("Decode Operation Completed!", "Decode Operation Aborted!", "Decode Operation Ended!");
}

const std::string& DecodeOperation::ShownName(std::size_t i) const {
  const FileList* sources = ctx_.options.SourceNames;
  return sources && i < sources->size() ? (*sources)[i] : (*ctx_.options.Files)[i];
}

FileCause DecodeOperation::OpenListed(TextInput& input, const std::string& path) {
  return ctx_.OpenListed(input, path);
}

void DecodeOperation::RunClipboard() {
  ctx_.joins.Start(0);
  ctx_.doneMarks.clear();  // every listed file counts as unmarked for the search
  ClipboardInput clipboard(services_.clipboard, ui_, services_.alloc);
  PrivateCopy temp;
  const ClipboardInput::Copy copy = clipboard.CopyText(temp, services_.random);
  if (copy != ClipboardInput::Copied) {
    ++ctx_.outcome.failed;  // said why
    if (copy == ClipboardInput::NoCopy) ctx_.run.RequestSkip();
  } else if (auto input = std::make_unique<TextInput>(ctx_.textBufferSize);
             !ctx_.run.skipRequested && input->Open(temp.Path()) == FileCause::None) {
    ctx_.input = std::move(input);
    // The copy's name is the program's own business: every text that names
    // the input names the clipboard. Its outputs go to the working directory
    // (the program's own directory is a system directory here).
    ctx_.inputTitle = "the clipboard";
    ctx_.inputDirectory = CurrentDirectory();
    ctx_.StartScan();
    RunSections();
    ctx_.input.reset();
    DecodeUnpackedMessages();
  }
  if (ctx_.options.EmptyClipboardAfterRead) {
    ctx_.outcome.aborted = ctx_.run.abortRequested;
    clipboard.EmptyIfDecoded(ctx_.outcome);
  }
  Finish("Decode from Clipboard Operation Completed!", "Decode from Clipboard Operation Aborted!",
         "Decode from Clipboard Operation Ended!");
}

void DecodeOperation::RunSections() {
  ctx_.resumeAt.reset();
  stage_.StartSections();
  while (!ctx_.run.skipRequested) {
    // A part the search took from elsewhere in this file is done: the scan
    // goes back to where it was.
    if (ctx_.resumeAt) {
      ctx_.input->Seek(*ctx_.resumeAt);
      ctx_.resumeAt.reset();
    }
    ctx_.scanStart = ctx_.input->Tell();
    const SectionKind kind = FindNextSection(ctx_);
    if (kind == SectionKind::None) break;
    ++ctx_.sectionSerial;
    ++ctx_.counts.found;
    ++ctx_.outcome.sections;
    if (ctx_.options.SendTo) {
      DecodeToStream();
      ctx_.section.Clear();
      continue;
    }
    const SectionRoute route = router_.Route(kind, currentInput_);
    if (route.result == SectionRoute::Stop) break;
    if (route.result == SectionRoute::Go && !NameAndDecode(route)) break;
    ctx_.section.Clear();
  }
  // The user left the rest of this input.
  if (ctx_.run.skipRequested && !ctx_.run.abortRequested && !stage_.SkipCounted())
    ++ctx_.outcome.skipped;
}

bool DecodeOperation::NameAndDecode(const SectionRoute& route) {
  SectionValues& s = ctx_.section;
  OutputAction action = route.action;
  std::string path = s.name;
  const ResolveResult go = ResolveOutputName(ctx_, path, action);
  if (go == ResolveResult::Abort) {
    ctx_.run.RequestAbort();
    return false;
  }
  if (go != ResolveResult::Go) {
    ++ctx_.outcome.skipped;  // the user passed over this section
    if (route.namesTarget) UpdateMultipart(ctx_, std::string());
    return true;
  }
  if (route.action == OutputAction::Append && action == OutputAction::NewFile)
    ctx_.joins.LeaveSetBehind(ctx_.section, route.byOffset, route.yencName);
  UpdateMultipart(ctx_, path);
  s.name = path;
  if (s.unencoded)
    ui_.Notice(ctx_.inputTitle + ": a part sent without an encoding" +
               (s.nameGenerated ? " and a file name" : "") + " is saved as " + NamePart(path));
  else if (s.nameGenerated && action == OutputAction::NewFile)
    ui_.Notice(ctx_.inputTitle + ": a section without a file name is saved as " + NamePart(path));
  stage_.ForgetSetFile();
  if (DecodeSection(action) && route.byOffset)
    placement_.YencPartWritten(route.yencName, s.name, action == OutputAction::NewFile, body_);
  if (route.joinsAll) ++ctx_.joins.joinCount;
  return true;
}

// Decodes the current section into `out` (a yEnc part at its own place,
// wherever the file ends now) and flushes it. True when a skip request
// arrived during the decoding, which cut the section short.
bool DecodeOperation::DecodeInto(FileOutput& out) {
  if (JoinsByOffset()) out.SeekTo(YencOffset(ctx_.section.yenc));
  ui_.SetStatus("Decoding: " + ctx_.inputTitle);
  const bool stoppedBefore = ctx_.run.skipRequested;
  ++ctx_.counts.decoded;
  // A part of a joined btoa file goes on from where the parts before left
  // off; the target takes the new state once the part is in (JoinTarget).
  const SectionEntry* target = JoinTarget();
  BtoaState btoa = target ? target->Btoa : BtoaState{};
  btoa.partOfJoin = target != nullptr;
  body_ = reader_.Read(out, btoa);
  out.Flush();
  return !stoppedBefore && ctx_.run.skipRequested;
}

bool DecodeOperation::DecodeSection(OutputAction action) {
  if (action == OutputAction::Append) return AppendSection();
  std::string& path = ctx_.section.name;
  TargetNaming naming(ctx_);
  FileOutput out;
  if (!stage_.Open(out, path)) return false;
  const bool cutShort = DecodeInto(out);
  // A section the input could not be read to its end is cut short wherever
  // its decoder stopped, as is one that ran into the end of a file still
  // being written.
  FileCause readCause = ctx_.input->ErrorCause();
  BodyEnd end = BodyEnd::Whole;
  if (readCause == FileCause::None && !cutShort && !out.Failed()) end = reader_.Ending();
  if (end == BodyEnd::InputGrew) readCause = FileCause::InputChanged;
  if (out.Failed() || cutShort || end != BodyEnd::Whole || readCause != FileCause::None) {
    stage_.KeepCutShort(out, path, out.Cause(),
                        end == BodyEnd::CutOff       ? CutShort::DataCutOff
                        : end == BodyEnd::TextInside ? CutShort::TextInsideData
                                                     : CutShort::Stopped,
                        readCause);
    return false;
  }
  if (StartsSet()) return placement_.StartSet(out, path, naming, body_);
  // A part of a yEnc file in several is checked with its set (YencPartWritten).
  if (body_.checkFailed && !JoinsByOffset() && !stage_.KeepDespiteCheck(out, path)) return false;
  // An AppleSingle part becomes its forks; the container itself is named
  // only when it can't be split, so nothing is lost. A TNEF part is
  // unpacked beside itself.
  const bool standalone = ctx_.section.id.empty() && !ctx_.section.splitPost && !JoinsByOffset();
  if (standalone && !body_.damaged && !body_.checkFailed && UnpackTnef(out, path)) {
    out.Discard();
    naming.Name(path);
    return true;
  }
  if (ctx_.section.appleSingle && standalone && !body_.damaged && !body_.checkFailed &&
      ctx_.section.md5.empty() && SplitAppleSingle(out, path)) {
    out.Discard();
    naming.Name(path);
    return true;
  }
  if (!stage_.Commit(out, path)) return false;
  naming.Name(path);
  NoteJoined(ctx_);
  if (SectionEntry* joined = JoinTarget()) joined->Btoa = body_.btoa;
  // A part of a set is checked once the set is whole (ReportIncomplete).
  if (standalone && !placement_.ContentMd5Fits(path, ctx_.section.md5)) {
    ++ctx_.outcome.failed;  // said; not listed
    return true;
  }
  // Data its decoder found wrong, or kept despite its check, is kept and
  // listed, but is no whole file.
  stage_.List(path, !body_.damaged && !body_.checkFailed);
  return true;
}

// A section that continues a join target is appended to it; when it does
// not end well it is taken out again, so the file keeps the parts before it.
bool DecodeOperation::AppendSection() {
  // A set's parts go to its NAME.partial, which is never made anew here: a
  // set is not rebuilt from its later parts.
  const bool staged = !ctx_.section.joinFile.empty();
  const std::string& path = staged ? ctx_.section.joinFile : ctx_.section.name;
  FileOutput out;
  if (!stage_.OpenAppend(out, path, staged)) return false;
  const uint64_t before = out.Length();
  const bool cutShort = DecodeInto(out);
  const FileCause readCause = ctx_.input->ErrorCause();
  if (!out.Failed() && !cutShort && readCause == FileCause::None && out.Close()) {
    placement_.PartJoined(body_);
    return true;
  }
  stage_.TakeBack(out, before, path, cutShort, readCause);
  NotePassedOver(ctx_);
  // The set's file ends with the part before this one again: the part after
  // it is not to be appended there.
  ctx_.joins.TakenBack(ctx_.section.target, ctx_.section.number);
  return false;
}

SectionEntry* DecodeOperation::JoinTarget() { return ctx_.joins.Target(ctx_.section.target); }

void DecodeOperation::Finish(const char* completed, const char* aborted, const char* ended) {
  const DecodeOutcome::Tally before = ctx_.outcome.Now();
  placement_.ReportIncomplete();
  // A set found not whole at the end leaves each input that held a part of
  // it undone (which part came from where is not kept).
  if (ctx_.outcome.ResultSince(before, false) != InputResult::NoAttachment) {
    for (std::size_t i = 0; i < ctx_.outcome.inputs.size(); ++i)
      if (ctx_.joins.InputJoined(i) && ctx_.outcome.inputs[i] == InputResult::Written)
        ctx_.outcome.inputs[i] = InputResult::Incomplete;
  }
  stage_.SyncDirectories();
  ctx_.joins.Start(0);
  ctx_.doneMarks.clear();
  ctx_.outcome.aborted = ctx_.run.abortRequested;
  // The final status is the run's summary: "Completed!" only when it did.
  const std::string status = ctx_.outcome.Summary(completed, aborted, ended);
  ui_.SetStatus(status);
  ctx_.run.finished = true;
  if (ctx_.options.Outcome) *ctx_.options.Outcome = ctx_.outcome;
  ui_.OperationFinished(status);
}

}  // namespace korv
