// SPDX-License-Identifier: MIT
#include "cli/terminal_ui.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/terminal_language.h"
#include "cli/terminal_text.h"
#include "decode/filename_dialog.h"
#include "decode/mime_part_header.h"
#include "decode/naming_policy.h"
#include "platform/files.h"
#include "util/utf8.h"

namespace korv {

namespace {

using namespace std::chrono_literals;

// The bar is redrawn at most this often.
constexpr auto kRedrawInterval = 200ms;
// Cells in the bar, each worth five percent.
constexpr int kBarWidth = 20;
// A prompt answered without asking that comes back this often for the path
// just given, within one section, is passed over instead.
constexpr int kMaxUnaskedRepeats = 5;

// Every line that starts a message on stderr starts with this; the lines that
// continue a message are indented under it.
constexpr const char* kPrefix = "korv32: ";
constexpr const char* kNoTempCopy = "Unable to create temporary file for decoding!";

// The format a one-letter reply picks; null for any other reply.
const LineSelectFormat* FormatByKey(const std::string& reply) {
  // Longer replies are left to the caller, which reads them as a line number or a name. Formats
  // with key 0 have no letter and can't be picked here.
  if (reply.size() != 1) return nullptr;
  for (const LineSelectFormat& f : LineSelectFormats())
    if (f.key != 0 && f.key == reply[0]) return &f;
  return nullptr;
}

// The names are in English; ShowMessage passes them through TerminalText before showing them.
const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
  }
  return "OK";
}

// "Error:" stays, "Confirm?" too; the program's title is said by the prefix.
std::string CaptionLead(const std::string& caption) {
  // Gives "Error: " for "Error:" and "Note: " for "Note", so that the message text can follow
  // directly.
  if (caption.empty() || caption == kAppTitle) return "";
  char last = caption.back();
  return caption + (last == ':' || last == '?' ? " " : ": ");
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters in a reply
// stay intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A reply of blanks and tabs alone becomes empty, which the prompts treat like a plain Enter.
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Each stream is tested by itself: with piped input and stderr on a terminal, progress is drawn
// but no question is asked. quiet and verbose keep their defaults for the caller to set.
TerminalStreams TerminalStreams::Process() {
  TerminalStreams s;
  s.interactive = ::isatty(STDIN_FILENO) == 1;
  s.drawProgress = ::isatty(STDERR_FILENO) == 1;
  s.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  const char* term = std::getenv("TERM");
  s.dumb = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
  winsize ws{};
  // The width is that of stderr, where the progress line goes. A width of 20 or less is not used;
  // then COLUMNS is tried under the same limit, and failing that the default stays.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) {
    s.width = ws.ws_col;
  } else if (const char* cols = std::getenv("COLUMNS")) {
    int n = std::atoi(cols);
    if (n > 20) s.width = n;
  }
  return s;
}

// Also the answer that Enter gives at an interactive message box, so a change here alters both
// attended and unattended runs. For yes/no questions the message itself says, by yesKeepsAll,
// whether Yes is the answer that loses nothing.
Answer SafeAnswer(const Message& m) {
  switch (m.buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::OkCancel:
      // Cancel would end the whole operation; OK goes on with the next file.
      return Answer::Ok;
    case Buttons::YesNo:
      // Abort and overwrite questions, and anything else: the cautious No.
      return m.yesKeepsAll ? Answer::Yes : Answer::No;
    case Buttons::YesNoCancel:
      return m.yesKeepsAll ? Answer::Yes : Answer::Cancel;
  }
  return Answer::Cancel;
}

// The name is only looked for, not reserved: another process can still take it before it is
// written, which Unasked allows for when the same request comes back. When no numbered name fits,
// the result is empty and *next is left as it was.
std::string FreeName(const std::string& directory, const std::string& name, unsigned long* next) {
  // However many there are: each section gets a name of its own.
  for (unsigned long n = next && *next > 1 ? *next : 1;; ++n) {
    std::string candidate = NumberedName(name, n);
    if (candidate.empty()) return "";
    if (FileExists(directory + candidate)) continue;
    if (next) *next = n + 1;
    return candidate;
  }
}

TerminalUi::TerminalUi(TerminalStreams streams, const volatile std::sig_atomic_t* interrupted)
    : streams_(streams), interrupted_(interrupted) {}

// The text is looked up and then printed as it is, so a caller must pass any name or path in it
// through EscapeForTerminal first. The progress line is cleared beforehand, or the note would
// start in the middle of it.
void TerminalUi::Note(const std::string& text) {
  ClearLine();
  std::fprintf(streams_.err, "%s%s\n", kPrefix, NoteText(text).c_str());
  std::fflush(streams_.err);
}

void TerminalUi::Notice(std::string_view text) { Note(EscapeForTerminal(text)); }

// Does nothing unless a progress line is on the screen, so everything that prints can call it
// first. The blanks stop one column short of the width, as filling the last column could wrap to
// the next line.
void TerminalUi::ClearLine() {
  if (!lineShown_) return;
  if (streams_.dumb) {
    std::fprintf(streams_.err, "\r%*s\r", streams_.width - 1, "");
  } else {
    std::fputs("\r\033[K", streams_.err);
  }
  lineShown_ = false;
}

void TerminalUi::Draw(bool force) {
  if (status_.empty()) return;  // nothing to say yet
  auto now = std::chrono::steady_clock::now();
  // Only a line that is still shown holds back a redraw: after ClearLine the next call draws at
  // once, without waiting for the interval.
  if (!force && lineShown_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  // Position 7 in a range of 35 gives 7 * 20 / 35 = 4 filled cells and 20 percent. A range of zero
  // gives an empty bar instead of a division by zero, and the limits below keep both string
  // lengths in Draw from going negative.
  int filled = range_ > 0 ? position_ * kBarWidth / range_ : 0;
  if (filled > kBarWidth) filled = kBarWidth;
  if (filled < 0) filled = 0;
  int percent = range_ > 0 ? position_ * 100 / range_ : 0;
  std::string bar = inputs_ > 1
                        ? " file " + std::to_string(input_ + 1) + " of " + std::to_string(inputs_)
                        : std::string();
  bar += " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
         std::to_string(percent) + "%";
  std::string text = EscapeForTerminal(CoreMessage(status_));
  // The bar is kept whole and the status gives way. At width 80 with one input at 20%, the bar
  // takes 27 characters, leaving 80 - 27 - 1 = 52 for the status; a longer one is cut to 49 and
  // "...". With room for three or fewer, a status that doesn't fit is dropped.
  std::size_t room = streams_.width > static_cast<int>(bar.size()) + 2
                         ? static_cast<std::size_t>(streams_.width) - bar.size() - 1
                         : 0;
  if (text.size() > room) text = room > 3 ? text.substr(0, room - 3) + "..." : "";
  if (streams_.dumb) {
    // Blanks to the end of the line cover what a longer line left there.
    const std::size_t used = text.size() + bar.size();
    const std::size_t end = static_cast<std::size_t>(std::max(streams_.width - 1, 0));
    std::fprintf(streams_.err, "\r%s%s%s", text.c_str(), bar.c_str(),
                 std::string(used < end ? end - used : 0, ' ').c_str());
  } else {
    std::fprintf(streams_.err, "\r%s%s\033[K", text.c_str(), bar.c_str());
  }
  std::fflush(streams_.err);
  lineShown_ = true;
}

void TerminalUi::SetStatus(std::string_view text) {
  // A run over many files sets a status for each, and looking each up in the
  // message catalogue costs more than decoding a small file: the status is
  // kept as given and translated only where it is shown.
  if (streams_.quiet) return;
  status_ = text;
  if (streams_.drawProgress) {
    Draw(false);
  } else if (streams_.verbose) {
    const std::string shown = CoreMessage(status_);
    // Compared after translation, so the same line is not printed twice in a row.
    if (shown == lastPrinted_) return;
    std::fprintf(streams_.err, "%s%s\n", kPrefix, EscapeForTerminal(shown).c_str());
    lastPrinted_ = shown;
  }
}

// The numbers are stored even when nothing is drawn, so a later Draw has the current ones.
// Frequent calls cost little, since Draw passes over those that come within the redraw interval.
void TerminalUi::SetProgress(int position, int range) {
  position_ = position;
  range_ = range;
  if (streams_.drawProgress && !streams_.quiet) Draw(false);
}

// The signal handler's flag is turned into an abort request here, once. With no operation attached
// yet, nothing is marked as seen, so an early interrupt is still acted on at the first pump after
// Attach.
void TerminalUi::PumpMessages() {
  if (!interrupted_ || !*interrupted_ || interruptSeen_ || !state_) return;
  interruptSeen_ = true;
  Note("interrupted: aborting (press Ctrl-C again to stop at once)");
  state_->RequestAbort();
}

// The summary is left out when it would repeat the last status line printed in verbose mode. With
// a progress line it is printed regardless, because ClearLine has just removed what was shown.
void TerminalUi::OperationFinished(std::string_view finalStatus) {
  std::string text = CoreMessage(finalStatus);
  ClearLine();
  if (streams_.quiet) return;
  if (streams_.drawProgress || text != lastPrinted_)
    std::fprintf(streams_.err, "%s%s\n", kPrefix, EscapeForTerminal(text).c_str());
  lastPrinted_ = text;
  std::fflush(streams_.err);
}

// Prints the message even in quiet mode, and returns at once for a box with only OK. Other boxes
// are asked until a reply fits their buttons; without a terminal, or once input has ended, the
// answer is SafeAnswer's and a note says so.
Answer TerminalUi::ShowMessage(const Message& m) {
  ClearLine();
  std::string lead = CaptionLead(CoreMessage(m.caption));
  std::string text = CoreMessage(m.text);
  // Each line of the text on a line of its own, indented under the first.
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    // The text is split before escaping, since EscapeForTerminal would turn its newlines into
    // visible "\n". For the last line the length is npos, which takes everything that is left.
    std::string line =
        EscapeForTerminal(text.substr(start, nl == std::string::npos ? nl : nl - start));
    if (first) {
      std::fprintf(streams_.err, "%s%s%s\n", kPrefix, lead.c_str(), line.c_str());
    } else {
      std::fprintf(streams_.err, "  %s\n", line.c_str());
    }
    first = false;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::fflush(streams_.err);
  if (m.buttons == Buttons::Ok) return Answer::Ok;

  Answer safe = SafeAnswer(m);
  if (streams_.interactive && !inputEnded_) {
    const char* choices = m.buttons == Buttons::YesNo         ? "y/n"
                          : m.buttons == Buttons::YesNoCancel ? "y/n/c"
                                                              : "o(k)/c(ancel)";
    for (;;) {
      std::optional<std::string> reply =
          Ask(Say("[%1, Enter = %2] ", {TerminalText(choices), TerminalText(AnswerName(safe))}));
      if (!reply) break;
      std::string r = Lower(Trimmed(*reply));
      // The replies accepted are these English letters and words in every language, so a
      // translation of the choices has to keep naming them. A reply that fits none of the tests
      // brings the question again.
      bool yesNo = m.buttons != Buttons::OkCancel;
      if (r.empty()) return safe;
      if (yesNo && (r == "y" || r == "yes")) return Answer::Yes;
      if (yesNo && (r == "n" || r == "no")) return Answer::No;
      if (!yesNo && (r == "o" || r == "ok")) return Answer::Ok;
      if (m.buttons != Buttons::YesNo && (r == "c" || r == "cancel")) return Answer::Cancel;
    }
  }
  Note(Say("not asked (no terminal): answered %1", {TerminalText(AnswerName(safe))}));
  return safe;
}

// A last line without a newline still counts as a line; false means that input ended with nothing
// read. The '\r' of a CRLF line end is dropped.
bool TerminalUi::ReadLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(streams_.in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// End of input is remembered in inputEnded_, so later prompts go straight to their unattended
// answers instead of reading again. The newline ends the question's line, which no typed Enter has
// done.
std::optional<std::string> TerminalUi::Ask(const std::string& question) {
  ClearLine();
  std::fputs(question.c_str(), streams_.err);
  std::fflush(streams_.err);
  std::string line;
  if (!ReadLine(line)) {
    inputEnded_ = true;
    std::fputc('\n', streams_.err);
    return std::nullopt;
  }
  return line;
}

// Remembers the section and the path just given, by which Unasked recognises the same request
// coming back. A skip leaves the path empty, so what follows it is not taken for a repeat.
FilenameAnswer TerminalUi::AnswerUnasked(const FilenameRequest& req) {
  FilenameAnswer answer = Unasked(req);
  lastSection_ = req.section;
  lastUnasked_ = answer.Accepted() ? answer.Path() : std::string();
  return answer;
}

// Decides in a fixed order: make up a missing name, count repeats, accept a plain directory
// question, give up after too many repeats, then follow UnattendedChoice. Every way out that skips
// a section also prints a note saying so.
FilenameAnswer TerminalUi::Unasked(const FilenameRequest& req) {
  if (req.fileNameMode && req.name.empty() && !req.directory.empty()) {
    // A name that cleaned down to nothing (".." from the input): the section
    // still lands, under the name a nameless section gets.
    FilenameRequest named = req;
    named.name = GeneratedName({});
    named.prompt = kAcceptDefaultName;  // the made-up name is the default now
    named.reason = PromptReason::DefaultName;
    Note(Say("no usable file name: the section is saved as %1", {named.name}));
    // Going through the whole decision again gives the made-up name the same existence check and
    // numbering as a name from the input.
    return Unasked(named);
  }
  std::string path = req.directory + req.name;
  // Only the answer just given coming back for the same section is a
  // repeat; other sections may well share a name.
  const bool repeat = req.section == lastSection_ && !lastUnasked_.empty() && path == lastUnasked_;
  if (!repeat) {
    unaskedRepeats_ = 0;
    // Kept so that numbering goes on from the section's own name: if "a (1).txt", given for
    // "a.txt", is taken meanwhile, the next is "a (2).txt" and not "a (1) (1).txt".
    lastBase_ = req.name;
  } else if (unsigned long peek = nextFree_[req.directory + lastBase_];
             !FileExists(path) || FreeName(req.directory, lastBase_, &peek) == req.name) {
    // The same answer again would change nothing. A free name taken since by
    // another run, with a new one free, is progress and not counted.
    ++unaskedRepeats_;
  }
  FilenameAnswer skip{FilenameResult::Cancel, req.directory, req.name};
  if (!req.fileNameMode) return {FilenameResult::Ok, req.directory, req.name};
  // The first request and four counted repeats get an answer; the fifth counted repeat is skipped,
  // which ends a loop over a path that can't be used. The search in the count above works on a
  // copy, peek, so it doesn't use up a number.
  if (unaskedRepeats_ >= kMaxUnaskedRepeats) {
    Note(Say("cannot use %1: skipped", {EscapeForTerminal(path)}));
    return skip;
  }
  if (req.name.empty()) {
    Note("no file name to write to: skipped");
    return skip;
  }
  const FilenameResult choice = UnattendedChoice(req.reason, FileExists(path));
  if (choice == FilenameResult::KeepBoth) {
    // The free name just given, taken since by another run writing into the
    // same directory: the next one is numbered on from the section's own name.
    const std::string& base = repeat ? lastBase_ : req.name;
    // The counter is passed by address into the map, so the next section with this name starts
    // after the number given now.
    std::string free = FreeName(req.directory, base, &nextFree_[req.directory + base]);
    if (free.empty()) {
      Note(Say("%1 exists and no free name was found: skipped", {EscapeForTerminal(path)}));
      return skip;
    }
    const char* what = req.reason == PromptReason::IsLink
                           ? "%1 is a link, which is not followed: writing %2 instead"
                           : "%1 exists: writing %2 instead";
    Note(Say(what, {EscapeForTerminal(path), EscapeForTerminal(req.directory + free)}));
    return {FilenameResult::Ok, req.directory, free};
  }
  // Any choice other than KeepBoth and Ok falls through to the skip below, whose note starts with
  // the prompt's own text.
  if (choice == FilenameResult::Ok) return {FilenameResult::Ok, req.directory, req.name};
  Note(
      Say("%1 %2: skipped", {EscapeForTerminal(CoreMessage(req.prompt)), EscapeForTerminal(path)}));
  return skip;
}

// Every filename question passes through here, so a Cancel from the user and one from an
// unattended skip both reach TakeSkipped.
FilenameAnswer TerminalUi::AskFilename(const FilenameRequest& req) {
  FilenameAnswer answer = Prompt(req);
  if (answer.result == FilenameResult::Cancel) skipped_ = true;
  return answer;
}

// Prints the reason for the question, then either answers it unattended or asks until the dialog
// model accepts a reply. A refusal from the model is shown as a message and the question comes
// again with the values the model now holds.
FilenameAnswer TerminalUi::Prompt(const FilenameRequest& req) {
  ClearLine();
  std::fprintf(streams_.err, "%s%s: %s\n", kPrefix,
               TerminalText("Filename Modification...").c_str(),
               EscapeForTerminal(CoreMessage(req.prompt)).c_str());
  if (!streams_.interactive || inputEnded_) return AnswerUnasked(req);

  FilenameDialogModel model(req);
  for (;;) {
    std::string dir =
        model.Directory().empty() ? TerminalText("(none)") : EscapeForTerminal(model.Directory());
    std::optional<std::string> reply;
    if (req.fileNameMode) {
      std::fprintf(streams_.err, "%s\n", Say("  Directory: %1", {dir}).c_str());
      reply = Ask(Say(req.exists ? "  Name [%1] (Enter accepts; type a new name; o overwrite, "
                                   "s skip, b keep both, a abort; oA, sA, bA for all remaining): "
                                 : "  Name [%1] (Enter accepts; type a new name; o overwrite, "
                                   "s skip, a abort): ",
                      {EscapeForTerminal(model.Name())}));
    } else {
      reply = Ask(Say("  Directory [%1] (Enter accepts; type a new one; s cancel): ", {dir}));
    }
    // Input ended during the question: the unattended answer is worked out from the original
    // request, not from names typed in earlier rounds.
    if (!reply) return AnswerUnasked(req);
    std::string r = Trimmed(*reply);
    // "oA", "sA", "bA": the answer for this and every remaining existing file.
    const bool toAll =
        req.exists && r.size() == 2 && r[1] == 'A' && (r[0] == 'o' || r[0] == 's' || r[0] == 'b');
    // With the 'A' gone, the reply runs through the same branches as the single letter. The
    // capital matters: "oa" is taken as a file name, and so is "oA" when the request is not about
    // an existing file.
    if (toAll) r.pop_back();
    model.SetApplyToAll(toAll);
    std::optional<Message> refused;
    const std::string dirPath = WithTrailingSlash(model.Directory());
    if (r.empty() && req.fileNameMode && !model.Name().empty() &&
        FileExists(dirPath + model.Name())) {
      // Enter on a name that exists keeps both, as an unattended run does:
      // accepting the same name again would only bring the question back, and
      // overwriting takes the explicit "o".
      const std::string path = dirPath + model.Name();
      // The counter is kept under the path before numbering, so it has to be looked up before
      // SetName changes the model's name.
      std::string free = FreeName(dirPath, model.Name(), &nextFree_[path]);
      if (free.empty()) {
        Note(Say("%1 exists and no free name was found", {EscapeForTerminal(path)}));
        continue;
      }
      Note(Say("%1 exists: writing %2 instead",
               {EscapeForTerminal(path), EscapeForTerminal(dirPath + free)}));
      model.SetName(free);
      refused = model.Ok(false);
    } else if (r.empty()) {
      // Reached for a name that doesn't exist yet and for a directory question: what the model
      // shows is taken as it stands.
      refused = model.Ok(false);
    } else if (r == "o" && req.fileNameMode) {
      // The one place in this prompt that passes true to Ok; a typed name goes through Ok(false),
      // even if a file of that name exists.
      refused = model.Ok(true);
    } else if (r == "s") {
      model.Cancel();
      return model.Answer();
    } else if (r == "b" && req.exists) {
      model.KeepBoth();
      return model.Answer();
    } else if (r == "a" && req.fileNameMode) {
      model.Abort();
      return model.Answer();
    } else if (!req.fileNameMode) {
      // In a directory question "o" and "a" are read as directories, because the tests above take
      // them as commands only when a file name is asked for.
      model.SetDirectory(WithTrailingSlash(r));
      refused = model.Ok(false);
    } else {
      // A typed path also moves the output to its directory.
      if (r.find('/') != std::string::npos) model.SetDirectory(DirectoryPart(r));
      model.SetName(NamePart(r));
      refused = model.Ok(false);
    }
    if (!refused) return model.Answer();
    ShowMessage(*refused);
  }
}

// Shows the model's current page with line numbers counted from 1, while PageTop and the selected
// index count from 0; Run turns a typed number back the same way.
void TerminalUi::ShowPage(const LineSelectModel& model) {
  ClearLine();
  const auto& lines = model.Lines();
  std::fprintf(streams_.err, "%s%s\n", kPrefix,
               Say("Select a line to begin decoding...  (lines %1-%2)",
                   {std::to_string(model.PageTop() + 1),
                    std::to_string(model.PageTop() + static_cast<int>(lines.size()))})
                   .c_str());
  // Nine columns go to the mark, the six-digit number and two blanks, so width 80 leaves 71 for
  // the text. A very narrow width gets 40 instead of a length that would wrap around.
  std::size_t room = streams_.width > 12 ? static_cast<std::size_t>(streams_.width) - 9 : 40;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string text = EscapeForTerminal(lines[i]);
    if (text.size() > room) text = text.substr(0, room);
    std::fprintf(streams_.err, "%c%6d  %s\n",
                 static_cast<int>(i) == model.SelectedIndex() ? '>' : ' ',
                 model.PageTop() + static_cast<int>(i) + 1, text.c_str());
  }
  const auto formats = LineSelectFormats();
  // A negative choice becomes a huge index here, so the one comparison with the table's size
  // covers both ends and shows "?".
  const auto f = static_cast<std::size_t>(model.FormatChoice());
  std::fprintf(streams_.err, "%s\n",
               Say("Format: %1   Name: %2   L# %3",
                   {f < formats.size() ? CoreMessage(formats[f].caption) : "?",
                    EscapeForTerminal(model.Name()), model.LineNumberText()})
                   .c_str());
}

// True means that a start line was accepted, by the model itself or by the user. When automatic
// acceptance fails, the user is asked; without a terminal the file is cancelled and counted as
// skipped.
bool TerminalUi::Run(LineSelectModel& model) {
  if (!model.Start()) return false;
  if (model.AutoAccept() && model.Accept()) return true;
  if (!streams_.interactive || inputEnded_) {
    Note("manual line selection needs a terminal: this file is passed over");
    skipped_ = true;
    model.Cancel();
    return false;
  }
  // A letter for each format of the table ("m/u/x/b/h/y").
  std::string formatKeys;
  for (const LineSelectFormat& f : LineSelectFormats()) {
    if (f.key == 0) continue;
    if (!formatKeys.empty()) formatKeys += '/';
    formatKeys += f.key;
  }
  const std::string question =
      Say("Line number to decode from (Enter: the marked line), n/p next/previous page, %1 "
          "format, c continue all, q cancel, or a new file name: ",
          {formatKeys});
  for (;;) {
    ShowPage(model);
    std::optional<std::string> reply = Ask(question);
    // End of input counts as "q", so the loop can't go on asking a closed stream.
    if (!reply || Lower(Trimmed(*reply)) == "q") {
      skipped_ = true;
      model.Cancel();
      return false;
    }
    std::string r = Trimmed(*reply);
    std::string l = Lower(r);
    if (r.empty()) {
      // If the model doesn't accept, the loop shows the page again, so the user can choose another
      // line, format or name.
      if (model.Accept()) return true;
    } else if (l == "n") {
      model.NextPage();
    } else if (l == "p") {
      model.PreviousPage();
    } else if (l == "c") {
      if (model.ContinueAllPressed()) return true;
    } else if (const LineSelectFormat* f = FormatByKey(l)) {
      // Only changes the setting; the page is shown again with the new format, and decoding waits
      // for Enter or a line number. Format letters are tested before names, so a lone one can't be
      // typed as a name.
      model.SetFormatChoice(static_cast<int>(f->format));
    } else if (r.find_first_not_of("0123456789") == std::string::npos) {
      // With PageTop 20, "25" gives 25 - 1 - 20 = 4, the fifth line shown. "0" comes out negative,
      // and a number too big for long is held at its maximum by strtol, so both end in the note.
      // Digits alone are always a line number, never a name.
      long index = std::strtol(r.c_str(), nullptr, 10) - 1 - model.PageTop();
      if (index < 0 || index >= static_cast<long>(model.Lines().size())) {
        Note(Say("line %1 is not on this page", {r}));
      } else {
        model.Select(static_cast<int>(index));
        if (model.Accept()) return true;
      }
    } else if (model.NameEditable()) {
      model.SetName(r);
    } else {
      Note("the name is that of the file being joined");
    }
  }
}

// Returns true only when the conversion ended with Ok. The user can change the target before each
// attempt, and on a terminal a failed attempt leads back to the question; without one there is a
// single attempt.
bool TerminalUi::RunConversion(ConvertTextModel& model,
                               const std::function<bool(FileOutput&)>& makePrivateCopy) {
  ClearLine();
  std::fprintf(streams_.err, "%s%s\n  %s\n%s\n", kPrefix, CoreMessage(kConvertCaption).c_str(),
               CoreMessage(kConvertExplanation).c_str(),
               Say("  From: %1", {EscapeForTerminal(model.FromPath())}).c_str());
  ConvertServices services{*this, *this, this};
  // Unless the user asks to keep it, the copy is a private temporary file
  // that is removed when the run ends.
  bool keep = !makePrivateCopy;
  for (;;) {
    const bool ask = streams_.interactive && !inputEnded_;
    if (keep) {
      std::fprintf(streams_.err, "%s\n",
                   Say("  To:   %1", {EscapeForTerminal(model.ToPath())}).c_str());
    } else if (ask) {
      std::fprintf(streams_.err, "%s\n",
                   Say("  To:   a temporary copy, removed when done (k keeps it as %1)",
                       {EscapeForTerminal(model.ToPath())})
                       .c_str());
    }
    if (ask) {
      std::optional<std::string> reply =
          Ask(TerminalText(keep ? "  Convert now? (Enter converts; type another To: name; e exit): "
                                : "  Convert now? (Enter converts; k keep the copy; type a To: "
                                  "name to keep it there; e exit): "));
      // No reply means that input has just ended: the run goes on below with the unattended note
      // and converts to the target chosen so far.
      if (reply) {
        std::string r = Trimmed(*reply);
        if (Lower(r) == "e") return false;
        if (!keep && Lower(r) == "k") {
          // "k" goes straight on to converting, while a typed name goes round once more, so the
          // new target is shown before anything is written.
          keep = true;
        } else if (!r.empty()) {
          // A name alone stays in the directory shown; a path moves the copy there.
          model.SetToPath(r.find('/') == std::string::npos ? DirectoryPart(model.ToPath()) + r : r);
          keep = true;
          continue;
        }
      }
    }
    // Tested afresh instead of using ask, because the question above may have met the end of
    // input.
    if (!streams_.interactive || inputEnded_)
      Note(keep ? "not asked (no terminal): converting, which writes a new file only"
                : "not asked (no terminal): converting into a temporary copy, removed when done");
    // Set directly, without drawing: the text appears with the bar once SetProgress is called, and
    // quiet is respected there.
    status_ = Say("Converting %1", {model.FromPath()});
    ConvertResult result;
    if (keep) {
      result = model.ConvertFile(services);
    } else {
      // Lives for one attempt only; a retry asks makePrivateCopy for a new file.
      FileOutput copy;
      if (!makePrivateCopy(copy)) {
        ShowMessage({kNoTempCopy, kCaptionFileError, Buttons::Ok, Icon::Warning});
        return false;
      }
      result = model.ConvertInto(services, copy);
    }
    ClearLine();
    if (result == ConvertResult::Ok) return true;
    // Tested before the plain Cancel, so that a run stopped by a signal says why nothing was
    // decoded.
    if (StopRequested()) {
      Note("interrupted: the conversion was stopped, nothing was decoded");
      return false;
    }
    if (result == ConvertResult::Cancel) return false;
    // Results other than Ok and Cancel get here. On a terminal the loop asks again, where another
    // target can be typed.
    if (!streams_.interactive || inputEnded_) return false;  // stays open: nothing else to try
  }
}

}  // namespace korv
