// SPDX-License-Identifier: MIT
// A message box as the logic asks for it: fixed text, caption, buttons and icon.
#pragma once

#include <string>

namespace korv {

enum class Icon { None, Error, Warning, Question, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
  std::string text;
  std::string caption;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  // The No button is the default: for questions where Yes loses something.
  bool defaultNo = false;
  // Yes goes on and loses nothing (a damaged header's data written, a
  // cancelled file's part kept, the next part joined): the answer a
  // prompter gives by itself when nobody can be asked. Otherwise that is
  // the cautious one (No, or Cancel where there is one).
  bool yesKeepsAll = false;
};

// Anything that can show a message box and return the button pressed.
class MessageHost {
 public:
  virtual ~MessageHost() = default;
  virtual Answer ShowMessage(const Message& message) = 0;
};

// Texts and captions used by more than one module.
inline constexpr const char* kAppTitle = "Korvane32";
inline constexpr const char* kCaptionError = "Error:";
inline constexpr const char* kCaptionFileError = "File Error:";
// The first line of the question asked when the user cancels a decode.
inline constexpr const char* kDecodingCancelled = "Decoding cancelled.";
inline constexpr const char* kCaptionClipboardError = "Clipboard Error:";
inline constexpr const char* kCaptionConfirm = "Confirm?";
inline constexpr const char* kNoMemory = "Unable to allocate enough memory!";
inline constexpr const char* kAcceptDefaultName =
    "Click [OK] to accept the default output filename.";
inline constexpr const char* kOverwriteQuestion = "Overwrite Existing File?";
// The output name is a symbolic link: outputs are never written through one.
inline constexpr const char* kLinkNotFollowed = "File is a symbolic link, which is not followed!";
// These are followed by the path concerned.
inline constexpr const char* kInputRefused = "Cannot overwrite an input file:\n";
inline constexpr const char* kOutputOpenError = "Error opening output file:\n";
inline constexpr const char* kOutputWriteError = "Error writing output file:\n";

}  // namespace korv
