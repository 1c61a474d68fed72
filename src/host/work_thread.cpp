// SPDX-License-Identifier: MIT
#include "host/work_thread.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/thread_name.h"

namespace korv {

namespace {

// How long the serving thread waits for a call before it handles its own
// events again: often enough that the dialog stays responsive.
constexpr std::chrono::milliseconds kPumpInterval{10};

}  // namespace

// The constructing thread is recorded as the serving one: Call runs directly on it and hands over
// from any other, so Run belongs on this thread too.
WorkThread::WorkThread(OperationUi& ui, FilenamePrompter& filenames, Clipboard* clipboard)
    : servingThread_(std::this_thread::get_id()),
      realUi_(ui),
      realClipboard_(clipboard),
      ui_(*this, ui),
      filenames_(*this, filenames),
      clipboard_(*this, realClipboard_) {}

// Blocks until `work` has ended on its own thread, serving that thread's calls and pumping events
// meanwhile. An exception from `work` is rethrown here, after the join.
void WorkThread::Run(const WorkPriority& priority, const std::function<void()>& work) {
  done_ = false;
  std::exception_ptr workError;
  std::thread worker([&] {
    NameThisThread(kThreadName);
    if (priority.control != nullptr) priority.control->SetThreadPriority(priority.level);
    try {
      work();
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is carried over to
      // Run.
      workError = std::current_exception();
    }
    // Set under the mutex, so the serving thread can't miss the wake-up between testing `done_`
    // and going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    wake_.notify_all();
  });

  // Calls are served as they come; events are handled every interval,
  // however busy the work keeps this thread with calls.
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextPump = Clock::now() + kPumpInterval;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait_until(lock, nextPump, [this] { return pending_ != nullptr || done_; });
    if (pending_ != nullptr) {
      const std::function<void()>* call = pending_;
      // Unlocked while the call runs, which may take as long as a user needs to answer a box.
      // `pending_` stays set, so the work thread keeps waiting and the function it points to stays
      // alive.
      lock.unlock();
      std::exception_ptr error;
      try {
        (*call)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // Stored before `pending_` is cleared: once that is null the work thread goes on and looks
      // for the error.
      callError_ = error;
      pending_ = nullptr;
      wake_.notify_all();
    } else if (done_) {
      break;
    }
    if (Clock::now() >= nextPump) {
      lock.unlock();
      realUi_.PumpAllMessages();
      lock.lock();
      // Counted from the end of the pumping, so slow event handling still leaves an interval for
      // calls.
      nextPump = Clock::now() + kPumpInterval;
    }
  }
  lock.unlock();
  worker.join();
  if (workError) std::rethrow_exception(workError);
}

// Hands `call` to the serving thread and returns once it has run there; what it throws comes out
// here, in the work thread.
void WorkThread::Call(const std::function<void()>& call) {
  // Made before the work starts (an operation attaching its flags while it
  // is built): already where it belongs.
  if (std::this_thread::get_id() == servingThread_) {
    call();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Only the one work thread calls, so no other call is ever pending here.
  pending_ = &call;
  wake_.notify_all();
  wake_.wait(lock, [this] { return pending_ == nullptr; });
  if (callError_) {
    std::exception_ptr error = callError_;
    callError_ = nullptr;
    std::rethrow_exception(error);
  }
}

// The forwarders capture by reference and copy nothing: Call returns only after the lambda has
// run, so arguments such as a string_view outlive their use.
void WorkThread::ForwardedUi::Attach(RunState* state) {
  t_.Call([&] { real_.Attach(state); });
}

void WorkThread::ForwardedUi::SetStatus(std::string_view text) {
  t_.Call([&] { real_.SetStatus(text); });
}

void WorkThread::ForwardedUi::SetProgress(int position, int range) {
  t_.Call([&] { real_.SetProgress(position, range); });
}

void WorkThread::ForwardedUi::SetInput(std::size_t index, std::size_t count) {
  t_.Call([&] { real_.SetInput(index, count); });
}

void WorkThread::ForwardedUi::Repaint() {
  t_.Call([&] { real_.Repaint(); });
}

void WorkThread::ForwardedUi::OperationFinished(std::string_view finalStatus) {
  t_.Call([&] { real_.OperationFinished(finalStatus); });
}

Answer WorkThread::ForwardedUi::ShowMessage(const Message& message) {
  Answer answer = Answer::Cancel;
  // The serving thread writes `answer` while this one waits; the mutex taken on both sides makes
  // it visible here.
  t_.Call([&] { answer = real_.ShowMessage(message); });
  return answer;
}

void WorkThread::ForwardedUi::Notice(std::string_view text) {
  t_.Call([&] { real_.Notice(text); });
}

FilenameAnswer WorkThread::ForwardedFilenames::AskFilename(const FilenameRequest& request) {
  FilenameAnswer answer;
  t_.Call([&] { answer = real_.AskFilename(request); });
  return answer;
}

bool WorkThread::ForwardedClipboard::Open() {
  bool ok = false;
  t_.Call([&] { ok = real_->Open(); });
  return ok;
}

void WorkThread::ForwardedClipboard::Close() {
  t_.Call([&] { real_->Close(); });
}

bool WorkThread::ForwardedClipboard::HasText() {
  bool ok = false;
  t_.Call([&] { ok = real_->HasText(); });
  return ok;
}

bool WorkThread::ForwardedClipboard::GetText(std::string& text) {
  bool ok = false;
  // Fills the caller's string from the serving thread, while its owner is blocked in Call.
  t_.Call([&] { ok = real_->GetText(text); });
  return ok;
}

bool WorkThread::ForwardedClipboard::SetText(const std::string& text) {
  bool ok = false;
  t_.Call([&] { ok = real_->SetText(text); });
  return ok;
}

void WorkThread::ForwardedClipboard::Empty() {
  t_.Call([&] { real_->Empty(); });
}

}  // namespace korv
