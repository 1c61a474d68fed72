// SPDX-License-Identifier: MIT
// A host for tests: records everything the user would see and
// answers every question from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/filename_prompt.h"
#include "host/operation_ui.h"

namespace korv::test {

class ScriptedHost : public OperationUi, public FilenamePrompter {
 public:
  // --- what was shown ---
  std::vector<std::string> statuses;
  std::vector<Message> messages;
  std::vector<FilenameRequest> filenameRequests;
  std::vector<int> progress;  // every bar position set, in order
  long pumps = 0;
  long repaints = 0;
  bool finishedCalled = false;
  std::string finalStatus;
  std::vector<std::string> notices;

  // --- the script ---
  // Answers for message boxes, in order. When empty, the first button's
  // "positive" answer is given (Ok, Yes).
  std::deque<Answer> answers;
  // Answers for filename prompts, in order. When empty, Cancel.
  std::deque<FilenameAnswer> filenameAnswers;
  // Press "skip" (or "abort") when the pump counter reaches this value (0 = never).
  long skipAtPump = 0;
  long abortAtPump = 0;
  // Called on every pump, after the scripted presses.
  std::function<void(ScriptedHost&)> onPump;

  // OperationUi
  void Attach(RunState* state) override { state_ = state; }
  void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
  void SetProgress(int position, int /*range*/) override { progress.push_back(position); }
  void PumpMessages() override;
  void Repaint() override { ++repaints; }
  void OperationFinished(std::string_view status) override {
    finishedCalled = true;
    finalStatus = std::string(status);
  }
  Answer ShowMessage(const Message& m) override;
  void Notice(std::string_view text) override { notices.emplace_back(text); }

  // FilenamePrompter
  FilenameAnswer AskFilename(const FilenameRequest& request) override;

  RunState* State() { return state_; }
  // Texts of all messages shown, for compact assertions.
  std::vector<std::string> MessageTexts() const;

 private:
  RunState* state_ = nullptr;
};

}  // namespace korv::test
