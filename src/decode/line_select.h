// SPDX-License-Identifier: MIT
// The line selection dialog as a model: pages through the input 50 lines at a
// time and lets the user pick the first data line, the format and the output
// name. The Qt dialog and the terminal host only show it and forward presses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/code_format.h"
#include "host/message.h"
#include "host/types.h"
#include "platform/text_input.h"

namespace korv {

// A format as the line selection offers it, one for each row of the format
// table: the caption of its button and the letter that picks it (the
// button's mnemonic on the desktop, the command letter in the terminal's
// picker).
struct LineSelectFormat {
  CodeFormat format;
  std::string caption;
  char key;           // lower case; 0 when no letter of the caption is free
  std::size_t keyAt;  // where in the caption the key's letter is
  // The caption with "&" before the key's letter (a "&" of its own doubled).
  std::string MnemonicCaption() const;
};

// The letters the dialog's other buttons and the picker's own commands use
// (previous, next, decode, continue all, cancel, quit): no format takes them.
inline constexpr std::string_view kLineSelectCommandKeys = "pndcq";

// Every format, in CodeFormat order. Each takes its switch letter when its
// caption holds it, else the caption's first letter still free.
std::span<const LineSelectFormat> LineSelectFormats();

class LineSelectModel {
 public:
  static constexpr int kPageLines = 50;
  // A shown line is cut to this many bytes; the rest of it is read and dropped.
  static constexpr std::size_t kMaxShownLine = 4096;

  LineSelectModel(TextInput& input, MessageHost& messages, std::string name, CodeFormat format,
                  JoinMode join, long joinCount, int lineSelection, bool continueAll);

  // Fills the first page from the start of the input. False: close as cancelled.
  [[nodiscard]] bool Start();
  // Continue all was set when the dialog was shown: the host calls Accept() at once.
  bool AutoAccept() const { return continueAll_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  int PageTop() const { return pageTop_; }
  int SelectedIndex() const { return selected_; }
  void Select(int index);  // -1 (or out of range) = no selection
  // The selected line's 1-based number in the whole input (control 1016).
  std::string LineNumberText() const;
  // Widest shown line in characters, for the list's horizontal extent.
  int MaxLineWidthChars() const { return maxWidth_; }

  bool NameEditable() const { return !JoinTargetNamed(); }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int FormatChoice() const { return formatChoice_; }
  void SetFormatChoice(int choice);

  void NextPage();
  void PreviousPage();  // only from the second page on

  // "Select current line && &Decode": true = close with OK, the input at the
  // chosen line; false = the name is missing (message shown), stay open.
  [[nodiscard]] bool Accept();
  // "&Continue All": sets continue all, then as Accept().
  [[nodiscard]] bool ContinueAllPressed();
  // "&Cancel" or Escape.
  void Cancel();

  // Results after Accept().
  CodeFormat Format() const { return static_cast<CodeFormat>(formatChoice_); }
  int LineSelection() const { return lineSelection_; }
  bool ContinueAll() const { return continueAll_; }

 private:
  bool JoinTargetNamed() const { return join_ == JoinMode::JoinAll && joinCount_ > 0; }
  void FillPage();
  void UpdateLineNumber();

  TextInput& input_;
  MessageHost& messages_;
  std::string name_;
  int formatChoice_;
  JoinMode join_;
  long joinCount_;
  int lineSelection_;
  bool continueAll_;

  std::vector<uint64_t> pageStarts_;  // start of each page visited; the last is shown
  std::vector<std::string> lines_;
  int pageTop_ = 0;
  int selected_ = -1;
  int maxWidth_ = 0;
};

// Shows the model modally; true = closed with OK (the input is at the chosen line).
// A Run calls Start() first (false: return false at once), then Accept() at
// once when AutoAccept() is set, and otherwise forwards the user's presses
// until Accept() or ContinueAllPressed() returns true (return true) or the
// user cancels (Cancel(), return false).
class LineSelectPrompter {
 public:
  virtual ~LineSelectPrompter() = default;
  virtual bool Run(LineSelectModel& model) = 0;
};

}  // namespace korv
