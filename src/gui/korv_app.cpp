// SPDX-License-Identifier: MIT
#include "gui/korv_app.h"

#include <QApplication>
#include <algorithm>

#include "app/command_line.h"
#include "app/document.h"
#include "app/ini_file.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "gui/padded_style.h"
#include "gui/qt_clipboard.h"
#include "gui/qt_document_host.h"
#include "gui/recent_places.h"
#include "gui/ui_seam.h"
#include "platform/files.h"
#include "platform/priority.h"

static void InitKorvResources() { Q_INIT_RESOURCE(korvane32); }

namespace korv {

void InitResources() { InitKorvResources(); }

CKorvApp::CKorvApp() : CKorvApp(Setup{}) {}

CKorvApp::CKorvApp(const Setup& setup) {
  InitResources();
  PaddedStyle::Install();
  if (setup.seam == nullptr) ownSeam_ = std::make_unique<UiSeam>();
  seam_ = setup.seam != nullptr ? setup.seam : ownSeam_.get();
  PriorityControl* priority = setup.priority;
  if (priority == nullptr) {
    ownPriority_ = std::make_unique<SystemPriority>();
    priority = ownPriority_.get();
  }
  clipboard_ = std::make_unique<QtClipboard>();
  const std::string iniPath = setup.iniPath.empty() ? DefaultIniPath() : setup.iniPath;
  places_ = std::make_unique<RecentPlaces>(iniPath);
  host_ = std::make_unique<QtDocumentHost>(*seam_, *clipboard_, *places_);
  doc_ = std::make_unique<CKorvDoc>(*host_, *priority, iniPath);
}

CKorvApp::~CKorvApp() {
  // The frame's widgets refer to the document: they go first.
  host_->Attach(nullptr);
  frame_.reset();
}

bool CKorvApp::InitInstance(const std::vector<std::string>& args, int& status) {
  status = 0;
  const std::vector<std::string> toOpen = FilesToOpen(args, CurrentDirectory());
  // Names without a switch fill the list of the window, as dropped files do.
  for (const std::string& path : toOpen) doc_->Files().push_back(path);
  const bool commandLine =
      toOpen.empty() &&
      std::any_of(args.begin(), args.end(), [](const std::string& a) { return a != "--"; });
  if (commandLine) {
    // The window is not shown while a command-line operation runs, and its
    // dialogs closing must not end the program before the operation has.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const CommandOutcome outcome = doc_->RunRequest(RequestFromArguments(args));
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    // A command line without an operation starts the window after its error.
    if (outcome != CommandOutcome::NoOperation) {
      status = outcome == CommandOutcome::Completed ? 0 : 1;
      return false;
    }
  }
  // The main window is made only when it is to be shown: a command-line
  // operation needs no more than its dialogs.
  frame_ = std::make_unique<CMainFrame>(*doc_, *seam_, *places_);
  host_->Attach(frame_.get());
  frame_->View().OnInitialUpdate();
  host_->SetViewReady(true);
  frame_->setWindowTitle(QStringLiteral("Korvane32 v4.0 beta-3"));
  frame_->UpdateCommandUi();
  frame_->show();
  frame_->TakeFocus();
  return true;
}

int CKorvApp::Run(const std::vector<std::string>& args) {
  int status = 0;
  if (!InitInstance(args, status)) return status;
  return QApplication::exec();
}

}  // namespace korv
