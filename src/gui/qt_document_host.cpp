// SPDX-License-Identifier: MIT
#include "gui/qt_document_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "app/document.h"
#include "gui/convert_text_dlg.h"
#include "gui/decode_dlg.h"
#include "gui/encode_dlg.h"
#include "gui/file_list_model.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "gui/object_names.h"
#include "gui/output_list_dlg.h"
#include "gui/recent_places.h"
#include "gui/summary_dlg.h"
#include "gui/translations.h"
#include "gui/ui_seam.h"
#include "host/clipboard.h"
#include "platform/files.h"

#ifndef KORV_HELP_SOURCE
// Answers the document's requests with Qt dialogs and the main window's list. Each dialog lives on
// the stack, runs through the seam's Exec and is read for any result before it goes out of scope.
// RunDecode and RunEncode hold the list's survey paused only while their dialog runs, then leave
// its final status in the status bar. The frame is null until Attach, so calls that need the
// window test it first and otherwise do nothing or answer false.
#define KORV_HELP_SOURCE ""
#endif

namespace korv {

QString QtFilterText(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& p : Qs(filter.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (p == QLatin1String("*.*")) {
      patterns << QStringLiteral("*");
      continue;
    }
    // Names on Linux keep their case, and not every file dialog ignores it.
    patterns << p;
    // Only a pattern with capitals gets a second form, so "*.uue" is not listed twice.
    if (p.toLower() != p) patterns << p.toLower();
  }
  return CoreText(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

QWidget* QtDocumentHost::Parent() const { return frame_; }

Answer QtDocumentHost::ShowMessage(const Message& message) {
  return seam_.ShowMessage(Parent(), message);
}

std::vector<std::string> QtDocumentHost::AskOpenFiles(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& f : filters) list << QtFilterText(f);
  std::vector<std::string> chosen;
  for (const QString& path :
       seam_.AskOpenFiles(Parent(), QObject::tr("Open"), list, Qs(places_.LastFolder())))
    chosen.push_back(Ss(path));
  // An empty choice returns from NoteAdded at once, so cancelling keeps the last folder. Otherwise
  // the places are saved here, with the last chosen file on top.
  places_.NoteAdded(chosen);
  return chosen;
}

namespace {

// The list's survey waits while an operation reads and writes.
class SurveyPause {
 public:
  // Pausing is tied to scope, so the survey resumes however the block is left, an exception
  // included.
  explicit SurveyPause(CMainFrame* frame) : frame_(frame) { Set(true); }
  ~SurveyPause() { Set(false); }
  SurveyPause(const SurveyPause&) = delete;
  SurveyPause& operator=(const SurveyPause&) = delete;

 private:
  void Set(bool paused) {
    if (frame_ != nullptr) frame_->View().Model().PauseSurvey(paused);
  }
  CMainFrame* frame_;
};

}  // namespace

std::string QtDocumentHost::AskMailbox(const std::string& last) {
  return mailboxes_.Ask(Parent(), last);
}

RunOutcome QtDocumentHost::RunDecode(const DecodeOptions& given, Random& random) {
  // A mailbox entry is read as its messages, fetched while the run goes on.
  DecodeOptions options = given;
  // The options hold plain pointers to these two lists, so they are declared before the dialog and
  // outlive it.
  FileList expanded, shown;
  // One mailbox entry is enough to send the whole list through Expand; a null list counts as none.
  const bool mailboxes =
      given.Files && std::any_of(given.Files->begin(), given.Files->end(), IsMailboxEntry);
  if (mailboxes) {
    // A failed expansion ends the run before any dialog is built, and Finish is not called.
    if (!mailboxes_.Expand(Parent(), *given.Files, given.SourceNames, expanded, shown))
      return RunOutcome::Failed;
    options.Files = &expanded;
    options.SourceNames = &shown;
    // Outputs of messages go to the working directory, as in the terminal,
    // never beside their spool files.
    if (options.DefaultDirectory.empty()) options.DefaultDirectory = CurrentDirectory();
  }
  CDecodeDlg dialog(Parent(), seam_, options, &clipboard_, random);
  // This has to precede Exec, because the dialog starts its operation by itself once it is on
  // screen.
  if (mailboxes) dialog.ReadInputsThrough(mailboxes_.Opener());
  {
    SurveyPause pause(frame_);
    seam_.Exec(dialog);
  }
  // The run's summary stays in the window's status bar, also when the
  // dialog closed by itself at the end.
  if (frame_ && !dialog.FinalStatus().empty())
    frame_->statusBar()->showMessage(CoreText(dialog.FinalStatus()));
  // Worked out before the return, so that Finish also runs after a failed decode; placed inside
  // the || below it would be skipped then.
  const bool mailboxesFailed =
      mailboxes && !mailboxes_.Finish(Parent(), *given.Files, expanded, given.Outcome);
  return dialog.LastRunFailed() || mailboxesFailed ? RunOutcome::Failed : RunOutcome::Completed;
}

RunOutcome QtDocumentHost::RunEncode(const EncodeOptions& options, Random& random) {
  CEncodeDlg dialog(Parent(), seam_, options, &clipboard_, random);
  {
    SurveyPause pause(frame_);
    seam_.Exec(dialog);
  }
  // The progress window closes by itself: the status bar keeps its last word
  // ("Encode to Clipboard Operation Completed!"), as after a decode.
  if (frame_ && !dialog.FinalStatus().empty())
    frame_->statusBar()->showMessage(CoreText(dialog.FinalStatus()));
  return dialog.LastRunFailed() ? RunOutcome::Failed : RunOutcome::Completed;
}

void QtDocumentHost::ShowOutputList(const OutputList& outputs, int mode) {
  COutputListDlg dialog(Parent(), seam_, outputs, mode);
  seam_.Exec(dialog);
}

void QtDocumentHost::ShowSummary(const RunSummary& summary) {
  CSummaryDlg dialog(Parent(), seam_, summary);
  seam_.Exec(dialog);
}

bool QtDocumentHost::RunConversion(ConvertTextModel& model) {
  CConvertTextDlg dialog(Parent(), seam_, model);
  return seam_.Exec(dialog) == QDialog::Accepted;
}

std::string QtDocumentHost::HelpFile() {
  // For a program in /opt/k/bin this tests /opt/k/bin/../share/korvane32/help/index.html; the
  // canonical form returned has the ".." and any symbolic links resolved.
  const QString installed = QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../share/korvane32/help/index.html");
  if (QFileInfo::exists(installed)) return Ss(QFileInfo(installed).canonicalFilePath());
  const QString source = QString::fromUtf8(KORV_HELP_SOURCE);
  if (!source.isEmpty() && QFileInfo::exists(source)) return Ss(source);
  return std::string();
}

void QtDocumentHost::OpenHelp() {
  const std::string help = HelpFile();
  if (help.empty()) {
    ShowMessage({"Unable to find the help file!", kAppTitle, Buttons::Ok, Icon::Warning});
    return;
  }
  // fromLocalFile escapes the path as needed, so a "#" in a folder name is not taken for a
  // fragment.
  if (!seam_.OpenUrl(QUrl::fromLocalFile(Qs(help)))) {
    ShowMessage({"Unable to open the help file:\n" + help, kAppTitle, Buttons::Ok, Icon::Warning});
  }
}

bool QtDocumentHost::ClipboardHasText() { return clipboard_.HasText(); }

bool QtDocumentHost::ViewExists() {
  // The null test has to come before View(); a window that is attached but not yet marked ready
  // still counts as having no list.
  return viewReady_ && frame_ != nullptr && frame_->View().ListExists();
}

void QtDocumentHost::ClearList() {
  if (frame_ != nullptr) frame_->View().ClearList();
}

bool QtDocumentHost::InsertEntry(const std::string& path) {
  return frame_ != nullptr && frame_->View().InsertEntry(path);
}

void QtDocumentHost::SetMaxTextWidth(int width) {
  if (frame_ != nullptr) frame_->View().SetMaxTextWidth(width);
}

}  // namespace korv
