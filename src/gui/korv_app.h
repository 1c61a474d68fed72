// SPDX-License-Identifier: MIT
// CKorvApp: start-up and the objects that live for the whole run — the
// document, the main frame with its view, the clipboard and the priorities.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korv {

class CKorvDoc;
class CMainFrame;
class PriorityControl;
class QtClipboard;
class QtDocumentHost;
class RecentPlaces;
class UiSeam;

// Makes the bundled images and icons available (the resources live in a library).
void InitResources();

class CKorvApp {
 public:
  struct Setup {
    UiSeam* seam = nullptr;               // null: the real dialogs
    std::string iniPath;                  // empty: the usual place
    PriorityControl* priority = nullptr;  // null: the system's
  };

  explicit CKorvApp(const Setup& setup);
  CKorvApp();
  ~CKorvApp();
  CKorvApp(const CKorvApp&) = delete;
  CKorvApp& operator=(const CKorvApp&) = delete;

  // A command line that names an operation runs it with the dialogs, never
  // shows the window and returns false with the exit status in `status`.
  // Otherwise (no arguments, or a command line that holds no operation: its
  // error has been shown) the window is shown and true returned.
  bool InitInstance(const std::vector<std::string>& args, int& status);
  // InitInstance, then the event loop; the process exit status.
  int Run(const std::vector<std::string>& args);

  CKorvDoc& Doc() { return *doc_; }
  // The main window, once InitInstance has decided to show it.
  bool HasFrame() const { return frame_ != nullptr; }
  CMainFrame& Frame() { return *frame_; }
  UiSeam& Seam() { return *seam_; }

 private:
  std::unique_ptr<UiSeam> ownSeam_;
  UiSeam* seam_;
  std::unique_ptr<PriorityControl> ownPriority_;
  std::unique_ptr<QtClipboard> clipboard_;
  std::unique_ptr<RecentPlaces> places_;
  std::unique_ptr<QtDocumentHost> host_;
  std::unique_ptr<CKorvDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace korv
