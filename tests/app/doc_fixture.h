// SPDX-License-Identifier: MIT
// A scripted front end for the document and a priority control that records
// its calls, both writing into one shared log so that order can be checked.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/document.h"
#include "decode/decode_operation.h"
#include "encode/encode_operation.h"
#include "platform/clock.h"
#include "support/scripted_host.h"
#include "util/line_ends.h"

namespace korv::test {

using Log = std::vector<std::string>;

// Calls change nothing in the real scheduler. The log is held by reference, so it has to outlive
// this object.
class RecordingPriority : public PriorityControl {
 public:
  explicit RecordingPriority(Log& log) : log_(log) {}
  PriorityClass GetClass() override { return class_; }
  // The class is kept so that GetClass reports the last one set. A test may also write class_
  // directly, which changes the answer without adding a log line.
  void SetClass(PriorityClass c) override {
    class_ = c;
    log_.push_back(c == PriorityClass::Idle ? "class idle" : "class normal");
  }
  // The level is logged as its enumerator's integer and not stored, so the "thread 0" the tests
  // expect depends on the numbering of ThreadPriority.
  void SetThreadPriority(ThreadPriority p) override {
    log_.push_back("thread " + std::to_string(static_cast<int>(p)));
  }
  PriorityClass class_ = PriorityClass::Normal;

 private:
  Log& log_;
};

class ScriptedDocumentHost : public DocumentHost {
 public:
  explicit ScriptedDocumentHost(Log& log) : log_(log) {}

  // --- the script ---
  std::deque<std::vector<std::string>> openAnswers;  // empty: cancelled
  std::deque<Answer> answers;                        // empty: Yes / OK
  // Unlike the two queues above, this is not used up: two scripted runs in a row each append the
  // same entries. Real runs ignore it.
  OutputList outputsToWrite;                         // appended by each run
  std::function<bool(ConvertTextModel&)> convert;    // null: "&Exit"
  bool viewExists = false;
  bool insertSucceeds = true;
  bool runFails = false;
  // The runs are the real decode and encode operations, shown on `runUi`
  // (which also answers their file name requests).
  bool runForReal = false;
  ScriptedHost runUi;

  // --- what happened ---
  std::vector<Message> messages;
  std::vector<DecodeOptions> decodes;
  std::vector<EncodeOptions> encodes;
  // The pointers are kept for comparing identity only and own nothing.
  std::vector<const Random*> randoms;  // the generator each run was given
  // These are copies, because the document may empty its list once the run returns. Real runs add
  // no entry here.
  std::vector<FileList> filesSeenByRun;
  std::vector<bool> commandLineModeSeen;
  std::vector<std::vector<FileFilter>> openFilters;
  const CKorvDoc* doc = nullptr;

  // The message is recorded before an answer is chosen. A queued answer is returned as it stands,
  // even if the message has no such button.
  Answer ShowMessage(const Message& m) override {
    messages.push_back(m);
    log_.push_back("message " + m.text);
    if (answers.empty())
      return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::Yes
                                                                              : Answer::Ok;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> AskOpenFiles(const std::vector<FileFilter>& filters) override {
    openFilters.push_back(filters);
    log_.push_back("ask files");
    if (openAnswers.empty()) return {};
    auto a = openAnswers.front();
    openAnswers.pop_front();
    return a;
  }
  // The options are copied, but the list pointers inside them still lead to the document's own
  // lists. To see the files as they were during a scripted run, read filesSeenByRun instead.
  RunOutcome RunDecode(const DecodeOptions& o, Random& random) override {
    decodes.push_back(o);
    randoms.push_back(&random);
    // On this path runFails has no say, and the name is logged after the run, so anything logged
    // during it comes first.
    if (runForReal) {
      DecodeOperation op(
          o, DecodeServices{runUi, runUi, nullptr, nullptr, random, DefaultAllocator()});
      op.Run();
      log_.push_back("decode");
      return op.Failed() ? RunOutcome::Failed : RunOutcome::Completed;
    }
    Ran("decode", o.Files, o.Outputs);
    return runFails ? RunOutcome::Failed : RunOutcome::Completed;
  }
  RunOutcome RunEncode(const EncodeOptions& o, Random& random) override {
    encodes.push_back(o);
    randoms.push_back(&random);
    if (runForReal) {
      // Declared before the operation, so that it is destroyed after it.
      const Clock clock;
      EncodeOperation op(o,
                         EncodeServices{runUi, runUi, nullptr, random, clock, DefaultAllocator()});
      op.Run();
      log_.push_back("encode");
      return op.Failed() ? RunOutcome::Failed : RunOutcome::Completed;
    }
    Ran("encode", o.Files, o.Outputs);
    return runFails ? RunOutcome::Failed : RunOutcome::Completed;
  }
  void ShowOutputList(const OutputList& outputs, int mode) override {
    log_.push_back("outputs " + std::to_string(mode) + " x" + std::to_string(outputs.size()));
  }
  bool RunConversion(ConvertTextModel& model) override {
    log_.push_back("convert " + model.FromPath());
    return convert ? convert(model) : false;
  }
  void OpenHelp() override { log_.push_back("help"); }
  bool ClipboardHasText() override { return false; }
  bool ViewExists() override { return viewExists; }
  void ClearList() override { log_.push_back("clear list"); }
  bool InsertEntry(const std::string& path) override {
    log_.push_back("insert " + path);
    return insertSucceeds;
  }
  void SetMaxTextWidth(int width) override { log_.push_back("width " + std::to_string(width)); }

 private:
  // Stands in for an operation and is called after the options are recorded. A null file list is
  // noted as an empty one, which keeps one entry per scripted run. With null outputs nothing is
  // appended, so a command that hands over no list has none to show.
  void Ran(const char* what, const FileList* files, OutputList* outputs) {
    log_.push_back(what);
    filesSeenByRun.push_back(files ? *files : FileList{});
    // This has to be read during the run: by the time RunRequest returns, the mode is off again.
    if (doc) commandLineModeSeen.push_back(doc->CommandLineMode());
    if (outputs) outputs->insert(outputs->end(), outputsToWrite.begin(), outputsToWrite.end());
  }
  Log& log_;
};

// A document over the scripted host, with no INI file.
struct DocFixture {
  // The order of the members matters: they are built from top to bottom, the host and the priority
  // control take a reference to the log, and the document takes references to both.
  Log log;
  ScriptedDocumentHost host{log};
  RecordingPriority priority{log};
  CKorvDoc doc{host, priority, "/nonexistent/korv32.ini"};
  // The host now holds the address of this very document, so a fixture must stay where it was
  // built.
  DocFixture() { host.doc = &doc; }
};

}  // namespace korv::test
