// SPDX-License-Identifier: MIT
#include "gui/commands.h"

namespace korv::cmd {

const char* Prompt(int id) {
  switch (id) {
    case kNew:
      return "Create a new document\nNew";
    case kDecode:
      return "Decode File(s) in file list or a single file\nDecode File(s)";
    case kEncode:
      return "Encode File(s) in file list or a single file\nEncode File(s)";
    case kAddFiles:
      return "Add File(s) to current file list\nAdd File(s)";
    case kDecodeClipboard:
      return "Decode attachment from clipboard\nDecode from clipboard";
    case kEncodeClipboard:
      return "Encode and save attachment to clipboard\nEncode to clipboard";
    case kCut:
      return "Cut selected filenames and add it to private buffer";
    case kPaste:
      return "Insert filenames from private buffer to listbox and empty buffer";
    case kMoveUp:
      return "Move selected file (under focus rectangle) up\nMove file up";
    case kMoveDown:
      return "Move selected file (under focus rectangle) down\nMove file down";
    case kAbout:
      return "Show the program's version and contact information\nAbout";
    case kExit:
      return "Quit the application; prompts to save documents\nExit";
    case kToolbar:
      return "Show or hide the toolbar\nToggle ToolBar";
    case kStatusBar:
      return "Show or hide the status bar\nToggle StatusBar";
    case kIdleState:
      return "Enter idle state when it is not De/Encoding";
    case kAutoJoin:
      return "Automatically determine and join multipart sections if any";
    case kConfirmJoin:
      return "Ask before joining multipart sections if any";
    case kNoJoin:
      return "Save each decoded content to individual files";
    case kFastDec:
      return "Decodes up to 30% faster [ONLY for MIME, UU, XX]";
    case kFullpath:
      return "Displaying fullpath of filenames on listbox";
    case kDetectHeader:
      return "Auto selects the code format base on the header";
    case kDetectContents:
      return "Auto selects code format by examining the actual contents";
    case kDetectManual:
      return "Decode using only the specified code format";
    case kDecPath:
      return "Set the default decoding directory";
    case kEncPath:
      return "Set the default encoding directory";
    case kJoinAll:
      return "Save all decoded contents to one file";
    case kClearBuffer:
      return "Empty private filename buffer, free up memory!";
    case kDeselectAll:
      return "Clear all of current selections in listbox";
    case kEmptyClip:
      return "Empty clipboard after retrieving it for decoding";
    case kCloseDialog:
      return "Close the Decode/Encode window when done";
    case kSaveSettings:
      return "Save current settings to INI file";
    case kHelp:
      return "Open WinHelp File";
    case kValidateCrlf:
      return "Check for CR/LF pair before decoding";
    default:
      return nullptr;
  }
}

}  // namespace korv::cmd
