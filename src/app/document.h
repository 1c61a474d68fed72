// SPDX-License-Identifier: MIT
// The document: the user's options, the list of input files, the decode
// tables and the commands that run the operations on them. It reaches its
// front end only through DocumentHost.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/command_line.h"
#include "app/document_host.h"
#include "app/settings.h"
#include "codecs/decode_tables.h"
#include "decode/decode_options.h"
#include "platform/files.h"
#include "platform/priority.h"
#include "platform/random.h"

namespace korv {

// The filters of the file-open dialog, in the order the dialog shows them.
const std::vector<FileFilter>& OpenFileFilters();

inline constexpr const char* kLeftoverFilesQuestion =
    "Do you really want to exit with leftover files?";
inline constexpr const char* kSaveSettingsFailed = "Unable to save the settings to:\n";
inline constexpr const char* kSettingsIgnored =
    "The settings file is not a regular file of at most 1 MB; it is ignored and the defaults "
    "are used:\n";
inline constexpr const char* kSettingsUnreadable =
    "The settings file could not be read; the defaults are used:\n";

// How a command ended; a command-line run's exit status comes from it.
enum class CommandOutcome {
  Completed,    // the operation ran without a failure
  Failed,       // it failed, was skipped or aborted, or was left before it ran
  NoFiles,      // a command-line operation found no file to work on
  NoOperation,  // the command line named no operation (the error has been shown)
};

class CKorvDoc {
 public:
  // Sets the defaults, builds the decode tables, loads `iniPath` (when it
  // exists) and seeds the generator from the time.
  CKorvDoc(DocumentHost& host, PriorityControl& priority, std::string iniPath);

  // Commands.
  int AddFiles(bool showInView);  // the number of paths added, 0 when cancelled
  // A mailbox on a server as one entry (its URL), remembered for next time;
  // false when cancelled or already listed.
  bool AddMailbox();
  CommandOutcome Decode();
  CommandOutcome Encode();
  CommandOutcome DecodeClipboard();
  CommandOutcome EncodeClipboard();
  bool CanDecodeClipboard() { return host_->ClipboardHasText(); }
  // Writes the rectangle and the stored fields; false when the file could not
  // be written (the user has been told, unless `tellFailure` is false).
  bool SaveSettings(const WindowRect& window, bool tellFailure = true);
  void Help() { host_->OpenHelp(); }

  // Menu toggles and choices (the update rule: check when the field is
  // non-zero, or equals the item's value).
  void SetCodeForm(int format) { settings_.CodeForm = format; }
  void SetDecMode(int mode) { settings_.DecMode = static_cast<uint8_t>(mode); }
  void SetJoinMode(int mode) { settings_.JoinMode = static_cast<uint8_t>(mode); }
  void SetEncMode(int mode) { settings_.EncMode = mode; }
  void SetPriority(int level) { settings_.Priority = level; }
  void ToggleConfirmJoin() { Flip(settings_.ConfirmJoin); }
  void ToggleFastDec() { Flip(settings_.FastDec); }
  void ToggleDecDefault() { Flip(settings_.DecDefault); }
  void ToggleEncDefault() { Flip(settings_.EncDefault); }
  void ToggleFullpath() { Flip(settings_.Fullpath); }
  void ToggleCloseDialog() { Flip(settings_.CloseDialog); }
  void ToggleEmptyClip() { Flip(settings_.EmptyClip); }
  void ToggleShowOutput() { Flip(settings_.ShowOutput); }
  void ToggleValidateCRLF() { Flip(settings_.ValidateCRLF); }
  void ToggleKeepContainers() { Flip(settings_.KeepContainers); }
  void ToggleTnefBody() { Flip(settings_.TnefBody); }
  void SetDecPath(std::string dir);
  void SetEncPath(std::string dir);

  // Idle State: toggling changes the process class at once; the update
  // handler sets the class again from the option.
  void ToggleIdleState();
  void UpdateIdleState();

  // Before and after every operation. RaisePriority puts the class back to
  // normal and gives the priority the operation's work is to run at.
  WorkPriority RaisePriority();
  void RestorePriority();

  // Checks the listed files' line ends and offers to convert those in Mac
  // form; entries may be replaced by their converted copies. False when the
  // user left the conversion with "&Exit".
  bool ValidateLineEnds();

  // Framework hooks. OnNewDocument clears the view and the list; the view
  // keeps its own cut buffer.
  bool OnNewDocument();
  bool CanCloseFrame();
  void OnCloseDocument();
  // A dropped file while the view exists, else the start-up command-line
  // text. True only when a command line held no operation.
  bool OnOpenDocument(const std::string& path);
  // Runs a command line's request (the start-up branch of OnOpenDocument);
  // one without an operation is said to be wrong and changes no setting.
  CommandOutcome RunRequest(CommandRequest request);

  Settings& GetSettings() { return settings_; }
  const Settings& GetSettings() const { return settings_; }
  const WindowPlacement& Placement() const { return placement_; }
  FileList& Files() { return files_; }
  // What happened to an entry the last decode kept in the list; null for
  // an entry it did not keep or one added since.
  const InputResult* MarkOf(const std::string& path) const {
    const auto it = marks_.find(path);
    return it == marks_.end() ? nullptr : &it->second;
  }
  const DecodeTables& Tables() const { return tables_; }
  Random& Rand() { return random_; }
  bool CommandLineMode() const { return commandLineMode_; }
  const std::string& IniPath() const { return iniPath_; }

 private:
  static void Flip(int32_t& field) { field = field == 0 ? 1 : 0; }
  DecodeOptions MakeDecodeOptions(bool clipboard, OutputList& outputs) const;
  EncodeOptions MakeEncodeOptions(bool clipboard, OutputList* outputs) const;
  bool HaveFilesOrAsk();
  // Decode or Encode of the listed files.
  CommandOutcome RunOnList(bool decode);
  void ShowOutputs(OutputList& outputs, int mode);
  // After a decode: only the inputs not done with stay listed, marked.
  void KeepUnfinished(const DecodeOutcome& outcome);
  // True when path names a file the list already holds, through any path or
  // link; otherwise notes it as listed.
  bool NoteListed(const std::string& path);

  DocumentHost* host_;
  PriorityControl& priority_;
  std::string iniPath_;
  Settings settings_;
  WindowPlacement placement_;
  FileList files_;
  // The original of each entry of files_ while a converted copy stands in
  // for one; empty otherwise.
  FileList sources_;
  DecodeTables tables_;
  Random random_;
  bool commandLineMode_ = false;
  std::unordered_map<std::string, InputResult> marks_;
  // The files of files_ by device and inode, rebuilt whenever files_ was
  // changed elsewhere (its size or last entry differ from when it was built).
  std::set<FileKey> listedKeys_;
  std::size_t keyedSize_ = 0;
  std::string keyedLast_;
};

}  // namespace korv
