// SPDX-License-Identifier: MIT
// An operation's work on a thread of its own. The priority the work runs at is
// set on that thread alone and ends with it, so the user-interface thread
// keeps its own: an unprivileged user could lower it but never raise it back.
// Every call the work makes on its user interface is carried over to the
// thread that started it, which serves those calls and keeps its events
// handled until the work has ended; the interface objects are only ever
// touched from their own thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "host/clipboard.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "platform/priority.h"

namespace korv {

class WorkThread {
 public:
  // What the work thread is called in ps and top.
  static constexpr const char* kThreadName = "korv32 work";

  // The real interfaces, used on the calling thread only. `clipboard` may be null.
  WorkThread(OperationUi& ui, FilenamePrompter& filenames, Clipboard* clipboard);

  // Starts `work` on a new thread at `priority.level`, serves its calls on
  // this thread until it returns, then joins it. An exception thrown by the
  // work is thrown again here.
  void Run(const WorkPriority& priority, const std::function<void()>& work);

  // Runs `call` on the serving thread and waits for it; on the serving
  // thread itself, at once.
  void Call(const std::function<void()>& call);

  // What the work uses in place of the real interfaces.
  OperationUi& Ui() { return ui_; }
  FilenamePrompter& Filenames() { return filenames_; }
  Clipboard* ClipboardOrNull() { return realClipboard_ != nullptr ? &clipboard_ : nullptr; }

 private:
  class ForwardedUi : public OperationUi {
   public:
    ForwardedUi(WorkThread& t, OperationUi& real) : t_(t), real_(real) {}
    void Attach(RunState* state) override;
    void SetStatus(std::string_view text) override;
    void SetProgress(int position, int range) override;
    void SetInput(std::size_t index, std::size_t count) override;
    // The serving thread handles events on its own; the work has none to handle.
    void PumpMessages() override {}
    void Repaint() override;
    void OperationFinished(std::string_view finalStatus) override;
    Answer ShowMessage(const Message& message) override;
    void Notice(std::string_view text) override;

   private:
    WorkThread& t_;
    OperationUi& real_;
  };
  class ForwardedFilenames : public FilenamePrompter {
   public:
    ForwardedFilenames(WorkThread& t, FilenamePrompter& real) : t_(t), real_(real) {}
    FilenameAnswer AskFilename(const FilenameRequest& request) override;

   private:
    WorkThread& t_;
    FilenamePrompter& real_;
  };
  class ForwardedClipboard : public Clipboard {
   public:
    ForwardedClipboard(WorkThread& t, Clipboard*& real) : t_(t), real_(real) {}
    bool Open() override;
    void Close() override;
    bool HasText() override;
    bool GetText(std::string& text) override;
    bool SetText(const std::string& text) override;
    void Empty() override;

   private:
    WorkThread& t_;
    Clipboard*& real_;
  };

  std::thread::id servingThread_;
  OperationUi& realUi_;
  Clipboard* realClipboard_;
  ForwardedUi ui_;
  ForwardedFilenames filenames_;
  ForwardedClipboard clipboard_;

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* pending_ = nullptr;  // a call waiting to be served
  std::exception_ptr callError_;
  bool done_ = false;
};

}  // namespace korv
