// SPDX-License-Identifier: MIT
#include "decode/decode_operation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_set>

#include "codecs/base64.h"
#include "codecs/crc32.h"
#include "codecs/decode_tables.h"
#include "codecs/format_table.h"
#include "codecs/md5.h"
#include "codecs/quoted_printable.h"
#include "codecs/unencoded.h"
#include "decode/applesingle.h"
#include "decode/body_reader.h"
#include "decode/encoded_words.h"
#include "decode/input_failure.h"
#include "decode/line_select.h"
#include "decode/mailbox.h"
#include "decode/mime_part_header.h"
#include "decode/multipart.h"
#include "decode/output_conflicts.h"
#include "decode/output_stage.h"
#include "decode/scan_text.h"
#include "decode/scanner.h"
#include "decode/split_posts.h"
#include "decode/tnef.h"
#include "host/work_thread.h"
#include "platform/binary_input.h"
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
      reader_(ctx_) {
  ctx_.textBufferSize = services.textBufferSize;
  ctx_.outputDirs.SetDurable(ctx_.options.Sync);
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
      ShowInputFailure(ui_, files[i], cause);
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
    ctx_.declaredBoundaries.clear();
    ctx_.appleDoubleBoundary.clear();
    ctx_.appleDoubleName.clear();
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

FileCause DecodeOperation::OpenListed(TextInput& input, const std::string& path) {
  if (!services_.openInput) return input.Open(path);
  FileCause cause = FileCause::None;
  std::unique_ptr<ByteSource> source = services_.openInput(path, cause);
  if (!source) return cause == FileCause::None ? FileCause::Generic : cause;
  input.Attach(std::move(source), path);
  return FileCause::None;
}

void DecodeOperation::RunClipboard() {
  ctx_.joins.Start(0);
  ctx_.doneMarks.clear();  // every listed file counts as unmarked for the search
  std::string text;
  if (ReadClipboardText(text)) {
    // The text's copy has a name only for the user to see: it is removed
    // at once, and the copy is read through the descriptor kept for it.
    PrivateCopy temp;
    bool tempExists = false;
    if (temp.CreateNamed(services_.random)) {
      ui_.SetStatus("Saving Clipboard Buffer to Temporary File...");
      FileOutput out;
      out.Adopt(temp.Writer(), temp.Path());
      out.Write(text);
      // A temporary file that could not be written whole is no use.
      tempExists = out.Close();
    }
    if (!tempExists) ctx_.run.RequestSkip();
    std::string().swap(text);

    if (!ctx_.run.skipRequested) {
      auto input = std::make_unique<TextInput>(ctx_.textBufferSize);
      if (input->Open(temp.Path()) == FileCause::None) {
        ctx_.input = std::move(input);
        // The copy's name is the program's own business: every text that
        // names the input names the clipboard.
        ctx_.inputTitle = "the clipboard";
        // Outputs of clipboard text go to the working directory (the program's
        // own directory is a system directory here).
        ctx_.inputDirectory = CurrentDirectory();
        ctx_.section.Clear();
        ctx_.scanCount = 0;
        ctx_.mimeBoundary.clear();
        ctx_.declaredBoundaries.clear();
        ctx_.appleDoubleBoundary.clear();
        ctx_.appleDoubleName.clear();
        RunSections();
        ctx_.input.reset();
        DecodeUnpackedMessages();
      }
    }
    if (!tempExists) {
      ++ctx_.outcome.failed;
      ui_.ShowMessage({"Unable to create temporary file for decoding!", kCaptionFileError,
                       Buttons::Ok, Icon::Warning});
    }
  } else {
    ++ctx_.outcome.failed;  // said why
  }
  EmptyClipboardIfDecoded();
  Finish("Decode from Clipboard Operation Completed!", "Decode from Clipboard Operation Aborted!",
         "Decode from Clipboard Operation Ended!");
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
    return false;
  }
  std::memcpy(buf.get(), data.data(), len);
  std::string().swap(data);
  text.assign(buf.get(), len);
  clip->Close();
  return true;
}

// The text is taken off the clipboard only once it is safe elsewhere: after
// a run that wrote every section it held whole. Text that decodes to nothing,
// or only in part, stays for the user to copy again.
void DecodeOperation::EmptyClipboardIfDecoded() {
  Clipboard* clip = services_.clipboard;
  if (!ctx_.options.EmptyClipboardAfterRead || !clip) return;
  ctx_.outcome.aborted = ctx_.run.abortRequested;
  if (!ctx_.outcome.Completed() || ctx_.outcome.written == 0) return;
  if (!clip->Open()) return;
  clip->Empty();
  clip->Close();
}

void DecodeOperation::RunSections() {
  const bool joinAll = ctx_.options.Join == JoinMode::JoinAll;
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
    OutputAction action = OutputAction::NewFile;
    ++ctx_.sectionSerial;
    ++ctx_.counts.found;
    ++ctx_.outcome.sections;
    SectionValues& s = ctx_.section;
    if (RefuseYencPart()) {
      s.Clear();
      continue;
    }
    const bool byOffset = JoinsByOffset();
    const std::string yencName = s.name;
    s.name = ctx_.inputDirectory + s.name;
    if (byOffset) {
      if (YencSet* set = ctx_.joins.FindYenc(yencName, s.yenc); set && !set->outputPath.empty()) {
        // A part of a file that is whole already is a copy of one it holds;
        // the named file is never written again.
        if (set->done) {
          ++ctx_.counts.metAgain;
          s.Clear();
          continue;
        }
        s.name = set->outputPath;
        s.joinFile = set->stagedPath;
        action = OutputAction::Append;
      }
    }
    // A section joined with others is whole only once its set is: the
    // report at the end tells.
    if (!s.id.empty() || byOffset || joinAll) ctx_.joins.NoteJoinedInput(currentInput_);
    // Whether this section names its join target: the target's path is then
    // the one settled for this section.
    bool namesTarget = false;
    // A file sent as it is, beside the encoded ones, is never part of their join.
    const bool joinsAll = joinAll && !s.unencoded;
    // Without joining, every part is a file of its own: no target, no
    // search for the parts around it.
    const bool joins = ctx_.options.Join != JoinMode::NoJoin;
    if (!byOffset && joins && (kind == SectionKind::Multipart || joinsAll)) {
      const std::string proposed = s.name;
      const CodeFormat format = ctx_.section.format;
      const std::size_t targets = ctx_.joins.targets.size();
      const MultipartResult r = ResolveMultipart(ctx_, partIndex_);
      if (r == MultipartResult::Stop) break;
      if (r == MultipartResult::Pass) {
        s.Clear();
        continue;
      }
      action = r == MultipartResult::Continue ? OutputAction::Append : OutputAction::NewFile;
      namesTarget = ctx_.joins.targets.size() > targets;
      if (r == MultipartResult::Continue && s.name.empty()) {
        // The section that was to name this target was passed over. Nothing
        // is appended to a path the user never accepted: joining all starts
        // afresh with this section, a message's later parts are passed over.
        if (!joinAll) {
          s.Clear();
          continue;
        }
        s.name = proposed;
        ctx_.section.format = format;
        ctx_.joins.targets.front().Format = format;
        action = OutputAction::NewFile;
        namesTarget = true;
      }
    }
    if (!joins) ctx_.joins.NameUnjoinedPart(s, ctx_.inputDirectory);
    std::string path = s.name;
    const bool continues = action == OutputAction::Append;
    ResolveResult go = ResolveOutputName(ctx_, path, action);
    if (go == ResolveResult::Abort) {
      ctx_.run.RequestAbort();
      break;
    }
    if (go == ResolveResult::Go) {
      if (continues && action == OutputAction::NewFile) LeaveSetBehind(yencName);
      UpdateMultipart(ctx_, path);
      s.name = path;
      if (s.unencoded)
        ui_.Notice(ctx_.inputTitle + ": a part sent without an encoding" +
                   (s.nameGenerated ? " and a file name" : "") + " is saved as " + NamePart(path));
      else if (s.nameGenerated && action == OutputAction::NewFile)
        ui_.Notice(ctx_.inputTitle + ": a section without a file name is saved as " +
                   NamePart(path));
      stage_.ForgetSetFile();
      if (DecodeSection(action) && byOffset) NoteYencPart(yencName, s.name, action);
      if (joinsAll) ++ctx_.joins.joinCount;
    } else {
      ++ctx_.outcome.skipped;  // the user passed over this section
      if (namesTarget) UpdateMultipart(ctx_, std::string());
    }
    s.Clear();
  }
  // The user left the rest of this input.
  if (ctx_.run.skipRequested && !ctx_.run.abortRequested && !stage_.SkipCounted())
    ++ctx_.outcome.skipped;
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
  if (StartsSet()) return StageSet(out, path, naming);
  // A part of a yEnc file in several is checked with its set (NoteYencPart).
  if (body_.checkFailed && !JoinsByOffset() && !stage_.KeepDespiteCheck(out, path)) return false;
  // An AppleSingle part becomes its forks; the container itself is named
  // only when it can't be split, so nothing is lost. A TNEF part is
  // unpacked beside itself.
  const bool standalone = ctx_.section.id.empty() && !ctx_.section.splitPost && !JoinsByOffset();
  if (standalone && !body_.damaged && !body_.checkFailed && UnpackTnef(out, path)) {
    out.Discard();
    UpdateMultipart(ctx_, path);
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
  if (standalone && !ContentMd5Fits(path, ctx_.section.md5)) {
    ++ctx_.outcome.failed;  // said; not listed
    return true;
  }
  if (ctx_.options.Outputs) ctx_.options.Outputs->push_back(path);
  // Data its decoder found wrong, or kept despite its check, is kept and
  // listed, but is no whole file.
  if (body_.damaged || body_.checkFailed) {
    ++ctx_.outcome.failed;
  } else {
    ctx_.outcome.Written(path);
  }
  return true;
}

// The user sent a part of a set being joined to a file of its own: the rest
// of the set follows it there, from this part on. The file of the parts
// before it is kept, and named at the end.
void DecodeOperation::LeaveSetBehind(const std::string& yencName) {
  if (JoinsByOffset()) {
    if (YencSet* set = ctx_.joins.FindYenc(yencName, ctx_.section.yenc))
      ctx_.joins.LeaveBehind(*set);
  } else if (SectionEntry* e = JoinTarget()) {
    ctx_.joins.LeaveBehind(*e);
  }
}

bool DecodeOperation::StartsSet() const { return JoinsByOffset() || ctx_.section.target >= 0; }

// What the part just joined hands on to its set: the btoa state for the
// next part, and whether its data failed its check values or its decoder
// found it wrong (said then): such a set is not given its final name.
void DecodeOperation::NoteChecks() {
  ctx_.joins.NoteChecks(ctx_.section.target, body_.btoa, body_.checkFailed || body_.damaged);
}

// The first part of a set is kept as NAME.partial (the next free such name),
// and the later parts are joined to it there; the set takes its final name
// once it is whole and checked.
bool DecodeOperation::StageSet(FileOutput& out, const std::string& path, TargetNaming& naming) {
  const std::string kept = stage_.StageSet(out, path);
  if (kept.empty()) return false;
  naming.Name(path);
  if (SectionEntry* e = JoinTarget()) {
    e->StagedPath = kept;
    e->Replace = ctx_.section.replace;
  }
  NoteJoined(ctx_);
  NoteChecks();
  PlaceIfWhole();
  return true;
}

// A message/partial set (or split post) whose parts are all in is checked
// against the digest its first part gives, and named.
void DecodeOperation::PlaceIfWhole() {
  SectionEntry* e = ctx_.joins.WholeTarget(ctx_.section.target);
  if (!e) return;
  if (e->CheckFailed || (e->Format == CodeFormat::MIME && !ContentMd5Fits(e->StagedPath, e->Md5))) {
    ++ctx_.outcome.failed;  // said; kept as it is
    return;
  }
  if (stage_.PlaceSet(e->StagedPath, e->OutputPath, e->Replace)) e->StagedPath.clear();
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
    NoteJoined(ctx_);
    // A part whose data fails its check, or that its decoder found wrong,
    // spoils the set it joins (counted once the set is whole).
    NoteChecks();
    PlaceIfWhole();
    return true;
  }
  stage_.TakeBack(out, before, path, cutShort, readCause);
  NotePassedOver(ctx_);
  // The set's file ends with the part before this one again: the part after
  // it is not to be appended there.
  if (SectionEntry* e = JoinTarget();
      e && ctx_.section.number > 0 && e->LastPart == ctx_.section.number)
    e->LastPart = ctx_.section.number - 1;
  return false;
}

SectionEntry* DecodeOperation::JoinTarget() { return ctx_.joins.Target(ctx_.section.target); }

bool DecodeOperation::RefuseYencPart() {
  const YencPlace& place = ctx_.section.yenc;
  if (ctx_.section.format != CodeFormat::Yenc || ctx_.options.Join != JoinMode::AutoJoin ||
      !ctx_.section.id.empty() || !(place.OfSeveral() || place.IsPart()))
    return false;
  // Only a place this input can't tell needs the others' sizes.
  std::string problem = YencPlaceProblem(place, ctx_.input->Length());
  if (!problem.empty()) problem = YencPlaceProblem(place, LargestInput());
  if (problem.empty()) return false;
  ++ctx_.outcome.failed;
  std::string part = "yEnc part " + std::to_string(place.part);
  if (place.total) part += " of " + std::to_string(place.total);
  ui_.ShowMessage(
      {part + " of " + ctx_.section.name + ": " + problem + "!\nThe part was not decoded.",
       kCaptionError, Buttons::Ok, Icon::Warning});
  return true;
}

uint64_t DecodeOperation::LargestInput() {
  uint64_t most = ctx_.input->Length();
  if (!largestInput_) {
    const bool listed = !ctx_.options.ClipboardSource && ctx_.options.Files;
    largestInput_ = listed ? LargestFile(*ctx_.options.Files) : 0;
  }
  return std::max(most, *largestInput_);
}

void DecodeOperation::NoteYencPart(const std::string& yencName, const std::string& path,
                                   OutputAction action) {
  const YencPartFacts facts{body_.yencEnd.hasCrc32, body_.yencEnd.crc32, body_.checkFailed,
                            body_.damaged, body_.endedInsideData};
  YencSet* set =
      ctx_.joins.NoteYencPart(yencName, ctx_.section.yenc, path, action == OutputAction::NewFile,
                              stage_.SetFile(), ctx_.section.replace, facts);
  if (set) PlaceYencIfWhole(*set);
}

// A file whose parts all arrived is checked against the CRC-32 a part gives
// for the whole (each part's own CRC can't tell a part written at the wrong
// place), and named.
void DecodeOperation::PlaceYencIfWhole(YencSet& set) {
  if (set.damaged) {
    ++ctx_.outcome.failed;  // said when the part was decoded
    return;
  }
  if (!JoinLedger::JoinedCrcFits(set, stage_.Reader())) {
    ++ctx_.outcome.failed;
    ui_.ShowMessage({"yEnc: CRC32 of the joined file is invalid:\n" + set.stagedPath +
                         "\nFile might not have decoded correctly.",
                     kCaptionError, Buttons::Ok, Icon::Warning});
    return;
  }
  if (stage_.PlaceSet(set.stagedPath, set.outputPath, set.replace)) set.stagedPath.clear();
}

bool DecodeOperation::ContentMd5Fits(const std::string& path, const std::string& md5) {
  if (JoinLedger::ContentMd5Fits(path, md5, stage_.Reader())) return true;
  ui_.ShowMessage({"MIME: Content-MD5 of the decoded file does not match:\n" + path +
                       "\nFile might not have decoded correctly.",
                   kCaptionError, Buttons::Ok, Icon::Warning});
  return false;
}

void DecodeOperation::ReportIncomplete() {
  DecodeOutcome& outcome = ctx_.outcome;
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
  ui_.ShowMessage({text, kAppTitle, Buttons::Ok, Icon::Warning});
}

void DecodeOperation::Finish(const char* completed, const char* aborted, const char* ended) {
  const DecodeOutcome::Tally before = ctx_.outcome.Now();
  ReportIncomplete();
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
