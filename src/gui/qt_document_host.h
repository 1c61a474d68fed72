// SPDX-License-Identifier: MIT
// The document's front end in the desktop program: the file-open dialog, the
// progress dialogs, the output list, the conversion dialog, help, the
// clipboard test and the main window's list.
#pragma once

#include <QString>

#include "app/document_host.h"
#include "gui/mailbox_access.h"

class QWidget;

namespace korv {

class CMainFrame;
class Clipboard;
class RecentPlaces;
class UiSeam;

class QtDocumentHost : public DocumentHost {
 public:
  QtDocumentHost(UiSeam& seam, Clipboard& clipboard, RecentPlaces& places)
      : seam_(seam), clipboard_(clipboard), places_(places) {}

  void Attach(CMainFrame* frame) { frame_ = frame; }
  // The list box counts as there once the window has had its initial update;
  // until then a call from the document is the start-up command line.
  void SetViewReady(bool ready) { viewReady_ = ready; }

  Answer ShowMessage(const Message& message) override;
  std::vector<std::string> AskOpenFiles(const std::vector<FileFilter>& filters) override;
  RunOutcome RunDecode(const DecodeOptions& options, Random& random) override;
  RunOutcome RunEncode(const EncodeOptions& options, Random& random) override;
  void ShowOutputList(const OutputList& outputs, int mode) override;
  void ShowSummary(const RunSummary& summary) override;
  bool RunConversion(ConvertTextModel& model) override;
  void OpenHelp() override;
  bool ClipboardHasText() override;
  bool ViewExists() override;
  void ClearList() override;
  bool InsertEntry(const std::string& path) override;
  void SetMaxTextWidth(int width) override;
  std::string AskMailbox(const std::string& last) override;

  // The bundled user guide: installed beside the program, else in the source tree.
  static std::string HelpFile();

 private:
  QWidget* Parent() const;

  UiSeam& seam_;
  Clipboard& clipboard_;
  RecentPlaces& places_;
  CMainFrame* frame_ = nullptr;
  bool viewReady_ = false;
  MailboxAccess mailboxes_{seam_};
};

// The filter text of the file-open dialog for one filter: its description,
// then its patterns in the dialog's own form ("*.*" is every file).
QString QtFilterText(const FileFilter& filter);

}  // namespace korv
