// SPDX-License-Identifier: MIT
#include "app/document.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "app/ini_file.h"
#include "app/output_directory.h"
#include "app/run_options.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "util/line_ends.h"

namespace korv {

const std::vector<FileFilter>& OpenFileFilters() {
  static const std::vector<FileFilter> kFilters = {
      // The file dialog shows the patterns after each description.
      {"All files", "*.*"},
      {"Text files", "*.TXT;*.LOG;*.INI"},
      {"Encoded files", "*.MM*;*.MIM;*.B64;*.UU*;*.XX*;*.HQX;*.B2A;*.BTOA;*.YENC;*.YNC"},
      {"Web pages", "*.HTM*;*.SHTM*;*.STM*"},
      {"Images", "*.BMP;*.GIF;*.ICO;*.JPG;*.JPEG;*.PNG;*.TIF*;*.TGA;*.WEBP"},
      {"Mail and news", "*.EML;*.MSG;*.MBOX;*.TXT;*.NWS"},
  };
  return kFilters;
}

CKorvDoc::CKorvDoc(DocumentHost& host, PriorityControl& priority, std::string iniPath)
    : host_(&host), priority_(priority), iniPath_(std::move(iniPath)) {
  BuildDecodeTables(tables_);
  IniFile ini;
  switch (ini.Load(iniPath_)) {
    case IniLoad::Loaded:
      LoadSettings(ini, settings_, placement_);
      break;
    case IniLoad::Missing:
      break;
    case IniLoad::Refused:
      host_->ShowMessage({kSettingsIgnored + iniPath_, kAppTitle, Buttons::Ok, Icon::Warning});
      break;
    case IniLoad::Failed:
      host_->ShowMessage({kSettingsUnreadable + iniPath_, kAppTitle, Buttons::Ok, Icon::Warning});
      break;
  }
  random_.Seed(static_cast<uint32_t>(std::time(nullptr)));
}

int CKorvDoc::AddFiles(bool showInView) {
  std::vector<std::string> chosen = host_->AskOpenFiles(OpenFileFilters());
  if (chosen.empty()) return 0;
  if (files_.empty()) host_->ClearList();
  int added = 0;
  for (const std::string& path : chosen) {
    if (NoteListed(path)) continue;
    files_.push_back(path);
    ++added;
    if (showInView) (void)host_->InsertEntry(path);
  }
  return added;
}

bool CKorvDoc::AddMailbox() {
  const std::string url = host_->AskMailbox(settings_.MailboxUrl);
  if (url.empty()) return false;
  settings_.MailboxUrl = url;
  if (std::find(files_.begin(), files_.end(), url) != files_.end()) return false;
  if (files_.empty()) host_->ClearList();
  files_.push_back(url);
  (void)host_->InsertEntry(url);
  return true;
}

bool CKorvDoc::NoteListed(const std::string& path) {
  if (keyedSize_ != files_.size() || (!files_.empty() && keyedLast_ != files_.back())) {
    listedKeys_.clear();
    for (const std::string& listed : files_) {
      FileKey key;
      if (KeyOfFile(listed, key)) listedKeys_.insert(key);
    }
  }
  bool listed = false;
  FileKey key;
  if (KeyOfFile(path, key)) {
    listed = !listedKeys_.insert(key).second;
  } else {
    // A name that cannot be looked up is compared as written.
    for (const std::string& entry : files_) listed = listed || entry == path;
  }
  // The caller appends path unless it was listed already.
  keyedSize_ = files_.size() + (listed ? 0 : 1);
  keyedLast_ = listed ? (files_.empty() ? std::string() : files_.back()) : path;
  return listed;
}

bool CKorvDoc::HaveFilesOrAsk() {
  if (!files_.empty()) return true;
  if (commandLineMode_) return false;
  return AddFiles(false) > 0;
}

DecodeOptions CKorvDoc::MakeDecodeOptions(bool clipboard, OutputList& outputs) const {
  DecodeOptions o = DecodeOptionsFrom(settings_);
  o.tables = &tables_;
  o.ClipboardSource = clipboard;
  o.Files = &files_;
  o.SourceNames = sources_.empty() ? nullptr : &sources_;
  o.Outputs = &outputs;
  return o;
}

EncodeOptions CKorvDoc::MakeEncodeOptions(bool clipboard, OutputList* outputs) const {
  EncodeOptions o;
  o.ToClipboard = clipboard;
  o.Format = static_cast<CodeFormat>(settings_.CodeForm);
  o.Mode = settings_.EncMode != 0 ? EncodeMode::OneFile : EncodeMode::Individually;
  o.UseDefaultFilename = settings_.EncDefault != 0;
  o.CloseOnDone = settings_.CloseDialog != 0;
  o.Sync = settings_.SyncOutputs != 0;
  o.DefaultDirectory = settings_.EncPath;
  o.Files = &files_;
  o.Outputs = outputs;
  return o;
}

void CKorvDoc::ShowOutputs(OutputList& outputs, int mode) {
  if (settings_.ShowOutput && !outputs.empty()) host_->ShowOutputList(outputs, mode);
  outputs.clear();
}

CommandOutcome CKorvDoc::Decode() { return RunOnList(true); }
CommandOutcome CKorvDoc::Encode() { return RunOnList(false); }

namespace {

CommandOutcome Outcome(RunOutcome run) {
  return run == RunOutcome::Completed ? CommandOutcome::Completed : CommandOutcome::Failed;
}

}  // namespace

CommandOutcome CKorvDoc::RunOnList(bool decode) {
  if (!HaveFilesOrAsk()) return commandLineMode_ ? CommandOutcome::NoFiles : CommandOutcome::Failed;
  // A failed line-end check ends Decode before the priority is raised.
  if (decode && settings_.ValidateCRLF && (!ValidateLineEnds() || files_.empty())) {
    sources_.clear();
    return CommandOutcome::Failed;
  }
  const WorkPriority work = RaisePriority();
  OutputList outputs;
  RunOutcome run;
  DecodeOutcome outcome;
  if (decode) {
    DecodeOptions options = MakeDecodeOptions(false, outputs);
    options.Priority = work;
    options.Outcome = &outcome;
    run = host_->RunDecode(options, random_);
  } else {
    EncodeOptions options = MakeEncodeOptions(false, &outputs);
    options.Priority = work;
    run = host_->RunEncode(options, random_);
  }
  marks_.clear();
  // One window for a run over several inputs that left something undone.
  const bool summary = decode && !commandLineMode_ && WantsSummary(files_.size(), outcome);
  if (summary) {
    const FileList& shown = sources_.size() == files_.size() ? sources_ : files_;
    std::string folder = settings_.DecPath;
    if (folder.empty() && !outputs.empty()) folder = DirectoryPart(outputs.front());
    if (folder.empty() && !shown.empty()) folder = DirectoryPart(shown.front());
    host_->ShowSummary(MakeRunSummary(shown, outcome.inputs, outputs, outcome, folder));
  }
  // A run that said nothing of its inputs (it never started) leaves them as
  // the run before this change did: the list is emptied.
  if (decode && !commandLineMode_ && !outcome.inputs.empty()) {
    KeepUnfinished(outcome);
  } else {
    if (!commandLineMode_) {
      host_->ClearList();
      host_->SetMaxTextWidth(0);
    }
    files_.clear();
    sources_.clear();
  }
  if (summary) {
    outputs.clear();
  } else {
    ShowOutputs(outputs, decode ? 1 : 2);
  }
  RestorePriority();
  return Outcome(run);
}

void CKorvDoc::KeepUnfinished(const DecodeOutcome& outcome) {
  // An entry stands for its original, not for a converted copy made for the run.
  FileList shown = std::move(sources_.size() == files_.size() ? sources_ : files_);
  files_.clear();
  sources_.clear();
  host_->ClearList();
  host_->SetMaxTextWidth(0);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const InputResult result =
        i < outcome.inputs.size() ? outcome.inputs[i] : InputResult::NotReached;
    if (result == InputResult::Written) continue;
    if (!host_->InsertEntry(shown[i])) continue;
    marks_[shown[i]] = result;
    files_.push_back(std::move(shown[i]));
  }
}

CommandOutcome CKorvDoc::DecodeClipboard() {
  const WorkPriority work = RaisePriority();
  OutputList outputs;
  DecodeOptions options = MakeDecodeOptions(true, outputs);
  options.Priority = work;
  const RunOutcome run = host_->RunDecode(options, random_);
  // The clipboard text was decoded, not the user's list: it stays as it was.
  ShowOutputs(outputs, 1);
  RestorePriority();
  return Outcome(run);
}

CommandOutcome CKorvDoc::EncodeClipboard() {
  if (files_.empty() && AddFiles(false) == 0) return CommandOutcome::Failed;
  host_->ClearList();
  host_->SetMaxTextWidth(0);
  const WorkPriority work = RaisePriority();
  EncodeOptions options = MakeEncodeOptions(true, nullptr);
  options.Priority = work;
  const RunOutcome run = host_->RunEncode(options, random_);
  files_.clear();
  RestorePriority();
  return Outcome(run);
}

bool CKorvDoc::SaveSettings(const WindowRect& window, bool tellFailure) {
  // Start from the file as it is now, so that lines of other programs and
  // keys we don't know survive.
  IniFile ini;
  // A file that could not be read is not replaced: its lines would be lost.
  const IniLoad loaded = ini.Load(iniPath_);
  const bool readable = loaded == IniLoad::Loaded || loaded == IniLoad::Missing;
  StoreSettings(ini, settings_, window);
  if (readable && ini.Save(iniPath_)) return true;
  if (tellFailure)
    host_->ShowMessage(
        {kSaveSettingsFailed + iniPath_, kCaptionFileError, Buttons::Ok, Icon::Error});
  return false;
}

void CKorvDoc::SetDecPath(std::string dir) { settings_.DecPath = WithTrailingSlash(dir); }
void CKorvDoc::SetEncPath(std::string dir) { settings_.EncPath = WithTrailingSlash(dir); }

void CKorvDoc::ToggleIdleState() {
  Flip(settings_.IdleState);
  UpdateIdleState();
}

void CKorvDoc::UpdateIdleState() {
  priority_.SetClass(settings_.IdleState ? PriorityClass::Idle : PriorityClass::Normal);
}

WorkPriority CKorvDoc::RaisePriority() {
  if (settings_.IdleState || priority_.GetClass() != PriorityClass::Normal)
    priority_.SetClass(PriorityClass::Normal);
  // The level is taken by the operation's own thread, never by this one: a
  // lowered priority must end with the operation, and an unprivileged user
  // can't raise a thread's priority back once lowered.
  switch (settings_.Priority) {
    case 0:
      return {&priority_, ThreadPriority::Idle};
    case 1:
      return {&priority_, ThreadPriority::Lowest};
    case 2:
      return {&priority_, ThreadPriority::BelowNormal};
    case 4:
      return {&priority_, ThreadPriority::AboveNormal};
    case 5:
      return {&priority_, ThreadPriority::Highest};
    case 6:
      return {&priority_, ThreadPriority::TimeCritical};
    default:
      return {&priority_, ThreadPriority::Normal};  // 3: the work keeps this thread's
  }
}

void CKorvDoc::RestorePriority() {
  priority_.SetThreadPriority(ThreadPriority::Normal);
  if (settings_.IdleState) priority_.SetClass(PriorityClass::Idle);
}

bool CKorvDoc::ValidateLineEnds() {
  ConvertTextModel model;
  const std::size_t count = files_.size();
  // Checked ahead for the whole list. A conversion writes a file, which could
  // be one listed later: from then on each file is checked at its turn.
  const std::vector<uint8_t> needs = NeedConversion(files_);
  bool converted = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(converted ? NeedsConversion(files_[i]) : needs[i] != 0)) continue;
    converted = true;
    // A copy that is kept goes where the outputs go.
    const std::string& dir = settings_.DecPath;
    model.SetPaths(files_[i],
                   dir.empty() ? files_[i] + ".out" : dir + NamePart(files_[i]) + ".out");
    if (!host_->RunConversion(model)) return false;
    // An input that could not be read keeps its entry: the copy was never written.
    if (model.Converted()) {
      // The copy stands for its original: outputs go beside that, not beside
      // the copy. Entries may already stand for something else (standard
      // input); otherwise the list as it was is kept, taken before its first
      // entry changes (a long list is not copied when nothing is converted).
      if (sources_.size() != files_.size()) sources_ = files_;
      files_[i] = model.ToPath();
    }
  }
  return true;
}

bool CKorvDoc::OnNewDocument() {
  host_->ClearList();
  files_.clear();
  marks_.clear();
  return true;
}

bool CKorvDoc::CanCloseFrame() {
  if (files_.empty()) return true;
  return host_->ShowMessage({kLeftoverFilesQuestion, kAppTitle, Buttons::YesNo, Icon::Question,
                             true}) == Answer::Yes;
}

void CKorvDoc::OnCloseDocument() {
  host_->ClearList();
  files_.clear();
}

bool CKorvDoc::OnOpenDocument(const std::string& path) {
  if (host_->ViewExists()) {
    // A file dropped on the running window.
    if (files_.empty()) host_->ClearList();
    if (NoteListed(path)) return false;
    if (host_->InsertEntry(path)) files_.push_back(path);
    return false;
  }
  return RunRequest(ParseCommandText(path)) == CommandOutcome::NoOperation;
}

CommandOutcome CKorvDoc::RunRequest(CommandRequest request) {
  if (request.operation == CommandLineOperation::None) {
    // A wrong command line changes no setting.
    host_->ShowMessage({kCommandLineError, kAppTitle, Buttons::Ok, Icon::Error});
    return CommandOutcome::NoOperation;
  }
  const bool decode = request.operation == CommandLineOperation::Decode;
  ApplyRequest(request, settings_);
  TakeRequestedFiles(request, CurrentDirectory(), files_);
  // The output directory the command line names is made when missing, as the
  // terminal does; one that can't be made is reported by the sections'
  // "Invalid filepath!" as before.
  (void)MakeOutputDirectory(request.outputDirectory);
  if (!request.standardInputCopy.empty() || !request.shownNames.empty()) {
    sources_ = files_;
    for (std::string& shown : sources_) {
      if (shown == request.standardInputCopy) {
        shown = CurrentDirectory() + kStandardInputName;
      } else if (const auto it = request.shownNames.find(shown); it != request.shownNames.end()) {
        shown = it->second;
      }
    }
  }
  commandLineMode_ = true;
  const CommandOutcome outcome = decode ? Decode() : Encode();
  commandLineMode_ = false;
  return outcome;
}

}  // namespace korv
