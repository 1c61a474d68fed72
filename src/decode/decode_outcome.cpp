// SPDX-License-Identifier: MIT
#include "decode/decode_outcome.h"

namespace korv {

namespace {

// "1 file written", "2 files written": `one` and `many` follow the number.
std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

const char* InputResultText(InputResult result) {
  switch (result) {
    case InputResult::NotReached:
      return "not decoded: the run was aborted";
    case InputResult::Written:
      return "written";
    case InputResult::NoAttachment:
      return "no attachments";
    case InputResult::Skipped:
      return "skipped";
    case InputResult::Incomplete:
      return "incomplete";
    case InputResult::Partial:
      return "kept as .partial";
    case InputResult::Failed:
      return "failed";
    case InputResult::Aborted:
      return "aborted";
  }
  // Reached only by a value outside the enumerators; with no `default`, a compiler can warn when a
  // new result lacks its case.
  return "";
}

// The order of the tests is the ranking: an input with one section written and one kept as
// .partial comes out as Partial. `written` is not compared, since NotWhole() can lower it again.
InputResult DecodeOutcome::ResultSince(const Tally& b, bool abortedThere) const {
  if (failed != b.failed) return InputResult::Failed;
  if (partial != b.partial) return InputResult::Partial;
  if (incomplete != b.incomplete) return InputResult::Incomplete;
  // Failures counted before the abort still win, but an input both skipped in and aborted reads as
  // Aborted.
  if (abortedThere) return InputResult::Aborted;
  if (skipped != b.skipped) return InputResult::Skipped;
  if (sections == b.sections) return InputResult::NoAttachment;
  return InputResult::Written;
}

// With nothing written and two failures this gives "no file written, 2 failed".
std::string DecodeOutcome::Counts() const {
  std::string text =
      written == 0 ? "no file written" : Counted(written, "file", "files") + " written";
  auto add = [&text](uint64_t n, const char* one, const char* many) {
    if (n != 0) text += ", " + Counted(n, one, many);
  };
  add(noAttachment, "input without attachments", "inputs without attachments");
  add(skipped, "section skipped", "sections skipped");
  add(incomplete, "incomplete", "incomplete");
  add(partial, "kept as .partial", "kept as .partial");
  add(failed, "failed", "failed");
  return text;
}

std::string DecodeOutcome::Summary(const char* completed, const char* abortedText,
                                   const char* ended) const {
  // Completed() is also false after an abort, so `aborted` has to be tested first or `ended` would
  // be shown.
  const char* lead = aborted ? abortedText : Completed() ? completed : ended;
  std::string counts = Counts();
  // Counts() starts with a digit or with "no file written", so the text is never empty and only
  // the latter changes, to "No file written".
  if (counts[0] >= 'a' && counts[0] <= 'z') counts[0] = static_cast<char>(counts[0] - ('a' - 'A'));
  return std::string(lead) + " " + counts;
}

}  // namespace korv
