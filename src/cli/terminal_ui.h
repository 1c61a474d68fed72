// SPDX-License-Identifier: MIT
// The operations' user interface on a terminal: status and progress on
// stderr, message boxes as captioned lines, and the prompts. Questions are
// asked only when stdin is a terminal; otherwise each gets the answer that
// overwrites nothing and loses no decoded data, and the terminal says which.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "decode/line_select.h"
#include "host/filename_prompt.h"
#include "host/operation_ui.h"
#include "util/line_ends.h"

namespace korv {

struct TerminalStreams {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool interactive = false;    // stdin is a terminal: ask
  bool drawProgress = false;   // stderr is a terminal: one redrawn progress line
  bool outIsTerminal = false;  // stdout is a terminal: names printed there are escaped
  bool quiet = false;          // no status lines and no progress: messages only
  // A status line for each step (scanning, decoding each input) where no
  // progress line is drawn; otherwise only the run's summary at the end.
  bool verbose = false;
  int width = 80;
  // The terminal knows no control sequences (TERM=dumb or unset): the
  // progress line is cleared with blanks instead of ESC [ K.
  bool dumb = false;

  // The streams of this process, with the flags from isatty and the width
  // from the terminal (or $COLUMNS).
  static TerminalStreams Process();
};

// The answer given to a question nobody can be asked.
Answer SafeAnswer(const Message& message);
// "name.ext" -> "name (1).ext", "name (2).ext", ... the first that doesn't
// exist in `directory`; empty when no such name fits a file name. With
// `next`, the numbers are tried from *next on, and *next is left at the one
// after the number given.
std::string FreeName(const std::string& directory, const std::string& name,
                     unsigned long* next = nullptr);

class TerminalUi : public OperationUi,
                   public FilenamePrompter,
                   public LineSelectPrompter,
                   public ConvertProgress {
 public:
  // `interrupted` is raised by SIGINT: the next pump asks the operation to abort.
  explicit TerminalUi(TerminalStreams streams,
                      const volatile std::sig_atomic_t* interrupted = nullptr);

  // OperationUi (and ConvertProgress::SetProgress)
  void Attach(RunState* state) override { state_ = state; }
  // ConvertProgress: a stop signal came.
  bool StopRequested() const override { return interrupted_ && *interrupted_; }
  void SetStatus(std::string_view text) override;
  void SetProgress(int position, int range) override;
  // A run over several files puts "file N of M" before its bar.
  void SetInput(std::size_t index, std::size_t count) override {
    input_ = index;
    inputs_ = count;
  }
  void PumpMessages() override;
  void Repaint() override {}
  void OperationFinished(std::string_view finalStatus) override;
  Answer ShowMessage(const Message& message) override;
  void Notice(std::string_view text) override;

  FilenameAnswer AskFilename(const FilenameRequest& request) override;
  bool Run(LineSelectModel& model) override;
  // The text conversion dialog; true = closed with OK. With `makePrivateCopy`
  // the copy goes into the file it creates (a private temporary file) unless
  // the user asks to keep it under the name shown.
  bool RunConversion(ConvertTextModel& model,
                     const std::function<bool(FileOutput&)>& makePrivateCopy = {});

  // Something was passed over at a prompt since the last call (for the exit status).
  bool TakeSkipped() {
    bool s = skipped_;
    skipped_ = false;
    return s;
  }

  // A line of our own on stderr ("korv32: ...").
  void Note(const std::string& text);
  const TerminalStreams& Streams() const { return streams_; }

 private:
  bool ReadLine(std::string& line);
  std::optional<std::string> Ask(const std::string& question);  // nullopt at end of input
  void ClearLine();
  void Draw(bool force);
  FilenameAnswer Prompt(const FilenameRequest& request);
  FilenameAnswer AnswerUnasked(const FilenameRequest& request);
  FilenameAnswer Unasked(const FilenameRequest& request);
  void ShowPage(const LineSelectModel& model);

  TerminalStreams streams_;
  const volatile std::sig_atomic_t* interrupted_;
  RunState* state_ = nullptr;
  std::string status_;
  std::string lastPrinted_;
  int position_ = 0;
  int range_ = 35;
  std::size_t input_ = 0;
  std::size_t inputs_ = 0;
  bool lineShown_ = false;
  bool inputEnded_ = false;
  bool interruptSeen_ = false;
  bool skipped_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  // Guards against a prompt that keeps coming back, within one section, with
  // the path just given.
  std::string lastUnasked_;
  std::string lastBase_;  // the name lastUnasked_'s free name was made from
  uint64_t lastSection_ = 0;
  int unaskedRepeats_ = 0;
  // The next number to try for each directory + name given a free name in
  // this run: many sections of one name each cost one look at the disk, not
  // one per name given before. The disk still decides, so names another run
  // took meanwhile are passed over.
  std::unordered_map<std::string, unsigned long> nextFree_;
};

}  // namespace korv
