// SPDX-License-Identifier: MIT
#include "support/scripted_host.h"

namespace korv::test {

// Plays the user: each question is logged, then answered from the front of its queue, or with a
// fixed default once that queue is empty. Pumps are counted, and a matching count requests a skip
// or an abort through the state given to Attach.
void ScriptedHost::PumpMessages() {
  ++pumps;
  if (state_) {
    // The count is raised first, so a value of 1 acts on the first pump.
    if (skipAtPump && pumps == skipAtPump) state_->RequestSkip();
    if (abortAtPump && pumps == abortAtPump) state_->RequestAbort();
  }
  if (onPump) onPump(*this);
}

Answer ScriptedHost::ShowMessage(const Message& m) {
  messages.push_back(m);
  if (!answers.empty()) {
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  switch (m.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
      return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
  }
  return Answer::Ok;
}

FilenameAnswer ScriptedHost::AskFilename(const FilenameRequest& request) {
  filenameRequests.push_back(request);
  if (filenameAnswers.empty()) return FilenameAnswer{FilenameResult::Cancel, {}, {}};
  FilenameAnswer a = filenameAnswers.front();
  filenameAnswers.pop_front();
  return a;
}

std::vector<std::string> ScriptedHost::MessageTexts() const {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

}  // namespace korv::test
