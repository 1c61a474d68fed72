// SPDX-License-Identifier: MIT
#include "gui/commands.h"

#include <utility>
#include <vector>

#include "app/document.h"
#include "codecs/format_table.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"

namespace korv::cmd {

namespace {

using T = const Target&;

// The rows' callbacks read settings through here, so a check mark or an enabled state follows the
// document at the moment it is asked for and no row keeps a state of its own. Changes don't pass
// through this: they go to the document's Set and Toggle methods.
const Settings& S(T t) { return t.doc.GetSettings(); }

// The CodeFormat menu: one radio item per row of the format table.
template <int I>
Command FormatCommand() {
  return {kFormatMime + I,
          FormatOf(static_cast<CodeFormat>(I)).menuText.data(),
          nullptr,
          nullptr,
          nullptr,
          Group::Format,
          [](T t) { t.doc.SetCodeForm(I); },
          [](T t) { return S(t).CodeForm == I; },
          nullptr};
}

// An ordinary loop can't do this, because FormatCommand needs its index at compile time. The fold
// over the comma operator expands to one push_back per index and runs them from left to right, so
// the rows land in the order of the format table: indexes 0, 1, 2 append ids 32779, 32780, 32781.
// An empty sequence appends nothing.
template <std::size_t... I>
void AppendFormatCommands(std::vector<Command>& commands, std::index_sequence<I...>) {
  (commands.push_back(FormatCommand<static_cast<int>(I)>()), ...);
}

// The ids 32779 to 32784 leave room for six formats. With six, 32779 + 6 = 32785 still equals
// kFormatLast + 1 and the build passes. A seventh would be given 32785, which is kEncOneFile: two
// rows would then share an id and Find could reach just the first of them. A larger format table
// therefore needs a new id range, not merely a larger kFormatLast.
static_assert(kFormatMime + kCodeFormatCount <= kFormatLast + 1,
              "the CodeFormat menu has room for every format");

// One row per command (the formats' rows come from the format table and
// follow the Edit menu's). A checkable command has `checked`; a radio item
// also names its group.
const Command kCommands[] = {
    // &File
    {kNew, "&New/Clear\tCtrl+N", "Ctrl+N", "Create a new document\nNew", "new", Group::None,
     [](T t) { t.frame.NewClear(); }, nullptr, nullptr},
    {kAddFiles, "&Add File(s)\tF2", "F2; Ctrl+O", "Add File(s) to current file list\nAdd File(s)",
     "add", Group::None, [](T t) { t.doc.AddFiles(true); }, nullptr, nullptr},
    {kAddMailbox, "Add &Mailbox...", nullptr,
     "Add a mailbox on an IMAP server to the file list\nAdd Mailbox", nullptr, Group::None,
     [](T t) { t.doc.AddMailbox(); }, nullptr, nullptr},
    {kDecode, "&Decode\tF3", "F3", "Decode File(s) in file list or a single file\nDecode File(s)",
     "decode", Group::None, [](T t) { t.doc.Decode(); }, nullptr, nullptr},
    {kEncode, "&Encode\tF4", "F4", "Encode File(s) in file list or a single file\nEncode File(s)",
     "encode", Group::None, [](T t) { t.doc.Encode(); }, nullptr, nullptr},
    {kDecodeClipboard, "Decode Clipboard\tF5", "F5",
     "Decode attachment from clipboard\nDecode from clipboard", "decode_clip", Group::None,
     // Keys and the context menu reach here too: only with text on the clipboard.
     [](T t) {
       // This is the same test as the row's enabled callback, made again when the command runs,
       // because the clipboard can change after a menu or button was last updated. If it fails,
       // the command does nothing and shows no message from here.
       if (t.doc.CanDecodeClipboard()) t.doc.DecodeClipboard();
     },
     nullptr, [](T t) { return t.doc.CanDecodeClipboard(); }},
    {kEncodeClipboard, "Encode Clipboard\tF6", "F6",
     "Encode and save attachment to clipboard\nEncode to clipboard", "encode_clip", Group::None,
     [](T t) { t.doc.EncodeClipboard(); }, nullptr, nullptr},
    {kExit, "E&xit", "Ctrl+Q", "Quit the application; prompts to save documents\nExit", nullptr,
     Group::None, [](T t) { t.frame.close(); }, nullptr, nullptr},
    // &Edit. The Delete key itself belongs to the list.
    {kCut, "&Cut\tCtrl+X", "Ctrl+X; Shift+Del",
     "Cut selected filenames and add it to private buffer", nullptr, Group::None,
     [](T t) { t.view.Cut(); }, nullptr, [](T t) { return !t.doc.Files().empty(); }},
    {kPaste, "&Paste\tCtrl+V", "Ctrl+V",
     "Insert filenames from private buffer to listbox and empty buffer", nullptr, Group::None,
     [](T t) { t.view.Paste(); }, nullptr, [](T t) { return !t.view.PrivateBuffer().empty(); }},
    {kDelete, "&Delete\tDel", nullptr, nullptr, nullptr, Group::None, [](T t) { t.view.Delete(); },
     nullptr, nullptr},
    {kClearBuffer, "Clear &Buffer", nullptr, "Empty private filename buffer, free up memory!",
     nullptr, Group::None, [](T t) { t.view.ClearBuffer(); }, nullptr,
     [](T t) { return !t.view.PrivateBuffer().empty(); }},
    {kMoveUp, "Move &Up", nullptr, "Move selected file (under focus rectangle) up\nMove file up",
     "move_up", Group::None, [](T t) { t.view.MoveUp(); }, nullptr, nullptr},
    {kMoveDown, "Move D&own", nullptr,
     "Move selected file (under focus rectangle) down\nMove file down", "move_down", Group::None,
     [](T t) { t.view.MoveDown(); }, nullptr, nullptr},
    {kDeselectAll, "Deselect &All", nullptr, "Clear all of current selections in listbox", nullptr,
     Group::None, [](T t) { t.view.DeselectAll(); }, nullptr, nullptr},
    // A double-click or Enter on an entry shows what it holds; renaming the
    // file on disk is asked for only here.
    {kDetails, "File &Details...", nullptr,
     "Show the encoded sections the file under the focus rectangle holds", nullptr, Group::None,
     [](T t) { t.view.ShowDetails(); }, nullptr, [](T t) { return !t.doc.Files().empty(); }},
    {kRename, "&Rename/Move File...", nullptr,
     "Rename or move the file under the focus rectangle on disk", nullptr, Group::None,
     [](T t) { t.view.RenameOrMove(); }, nullptr, [](T t) { return !t.doc.Files().empty(); }},
    // &Options, &Decoding
    {kDecPath, "&Set Default Directory", nullptr, "Set the default decoding directory", nullptr,
     Group::None, [](T t) { t.view.SetDefaultDirectory(true); }, nullptr, nullptr},
    {kDecPathClear, "C&lear Default Directory", nullptr, "Decode beside each input file again",
     nullptr, Group::None, [](T t) { t.doc.SetDecPath(std::string()); }, nullptr,
     [](T t) { return !S(t).DecPath.empty(); }},
    {kFastDec, "&Fast Decoding (MIME, UU, XX)", nullptr,
     "Decodes up to 30% faster [ONLY for MIME, UU, XX]", nullptr, Group::None,
     [](T t) { t.doc.ToggleFastDec(); }, [](T t) { return S(t).FastDec != 0; }, nullptr},
    {kDetectHeader, "Auto Detect -- &1", nullptr,
     "Auto selects the code format based on the header", nullptr, Group::Detect,
     [](T t) { t.doc.SetDecMode(0); }, [](T t) { return S(t).DecMode == 0; }, nullptr},
    {kDetectContents, "Auto Detect -- &2", nullptr,
     "Auto selects code format by examining the actual contents", nullptr, Group::Detect,
     [](T t) { t.doc.SetDecMode(1); }, [](T t) { return S(t).DecMode == 1; }, nullptr},
    {kDetectManual, "&Manual - No Detecting", nullptr,
     "Decode using only the specified code format", nullptr, Group::Detect,
     [](T t) { t.doc.SetDecMode(2); }, [](T t) { return S(t).DecMode == 2; }, nullptr},
    {kAutoJoin, "&Auto Join Sections", nullptr,
     "Automatically determine and join multipart sections if any", nullptr, Group::Join,
     [](T t) { t.doc.SetJoinMode(0); }, [](T t) { return S(t).JoinMode == 0; }, nullptr},
    {kNoJoin, "&No Joining Sections", nullptr, "Save each decoded content to individual files",
     nullptr, Group::Join, [](T t) { t.doc.SetJoinMode(1); },
     [](T t) { return S(t).JoinMode == 1; }, nullptr},
    {kJoinAll, "&Join all attachments", nullptr, "Save all decoded contents to one file", nullptr,
     Group::Join, [](T t) { t.doc.SetJoinMode(2); }, [](T t) { return S(t).JoinMode == 2; },
     nullptr},
    {kConfirmJoin, "&Confirm Joining Sections", nullptr,
     "Ask before joining multipart sections if any", nullptr, Group::None,
     [](T t) { t.doc.ToggleConfirmJoin(); }, [](T t) { return S(t).ConfirmJoin != 0; }, nullptr},
    {kDecDefault, "Use &Default Filename", nullptr, nullptr, nullptr, Group::None,
     [](T t) { t.doc.ToggleDecDefault(); }, [](T t) { return S(t).DecDefault != 0; }, nullptr},
    {kEmptyClip, "&Empty Clipboard", nullptr, "Empty clipboard after retrieving it for decoding",
     nullptr, Group::None, [](T t) { t.doc.ToggleEmptyClip(); },
     [](T t) { return S(t).EmptyClip != 0; }, nullptr},
    {kValidateCrlf, "Validate File(s) for CR/LF", nullptr, "Check for CR/LF pair before decoding",
     nullptr, Group::None, [](T t) { t.doc.ToggleValidateCRLF(); },
     [](T t) { return S(t).ValidateCRLF != 0; }, nullptr},
    {kKeepContainers, "&Keep Containers (winmail.dat)", nullptr,
     "Keep a winmail.dat beside the files unpacked from it", nullptr, Group::None,
     [](T t) { t.doc.ToggleKeepContainers(); }, [](T t) { return S(t).KeepContainers != 0; },
     nullptr},
    {kTnefBody, "Save winmail.dat &Body", nullptr,
     "Save the HTML or RTF body of a winmail.dat beside its attachments", nullptr, Group::None,
     [](T t) { t.doc.ToggleTnefBody(); }, [](T t) { return S(t).TnefBody != 0; }, nullptr},
    // &Options, &Encoding
    {kEncPath, "&Set Default Directory", nullptr, "Set the default encoding directory", nullptr,
     Group::None, [](T t) { t.view.SetDefaultDirectory(false); }, nullptr, nullptr},
    {kEncPathClear, "C&lear Default Directory", nullptr, "Encode beside each input file again",
     nullptr, Group::None, [](T t) { t.doc.SetEncPath(std::string()); }, nullptr,
     [](T t) { return !S(t).EncPath.empty(); }},
    {kEncOneFile, "Save All to &One File", nullptr, nullptr, nullptr, Group::EncodeMode,
     [](T t) { t.doc.SetEncMode(1); }, [](T t) { return S(t).EncMode != 0; }, nullptr},
    {kEncIndividually, "Save Files &Individually", nullptr, nullptr, nullptr, Group::EncodeMode,
     [](T t) { t.doc.SetEncMode(0); }, [](T t) { return S(t).EncMode == 0; }, nullptr},
    {kEncDefault, "Use &Default Filename", nullptr, nullptr, nullptr, Group::None,
     [](T t) { t.doc.ToggleEncDefault(); }, [](T t) { return S(t).EncDefault != 0; }, nullptr},
    // &Options
    {kCloseDialog, "&Close dialog on done", nullptr, "Close the Decode/Encode window when done",
     nullptr, Group::None, [](T t) { t.doc.ToggleCloseDialog(); },
     [](T t) { return S(t).CloseDialog != 0; }, nullptr},
    {kShowOutput, "Show output files", nullptr, nullptr, nullptr, Group::None,
     [](T t) { t.doc.ToggleShowOutput(); }, [](T t) { return S(t).ShowOutput != 0; }, nullptr},
    {kFullpath, "Display &Fullpath", nullptr, "Displaying fullpath of filenames on listbox",
     nullptr, Group::None,
     [](T t) {
       // The setting must change before the list is refilled. The other way round, the refill
       // would run with the old choice still in force and the list would lag one click behind the
       // check mark.
       t.doc.ToggleFullpath();
       // The document holds the setting but the view holds the list, so this command has to act on
       // both targets.
       t.view.RefillList();
     },
     [](T t) { return S(t).Fullpath != 0; }, nullptr},
    {kIdleState, "(4) &Idle State", nullptr, "Enter idle state when it is not De/Encoding", nullptr,
     Group::None, [](T t) { t.doc.ToggleIdleState(); }, [](T t) { return S(t).IdleState != 0; },
     nullptr},
    // &Options, &Priorities
    {kPriIdle, "(1) &Idle", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(0); }, [](T t) { return S(t).Priority == 0; }, nullptr},
    {kPriLowest, "(6) &Lowest", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(1); }, [](T t) { return S(t).Priority == 1; }, nullptr},
    {kPriLowest + 1, "(7) &Below Normal", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(2); }, [](T t) { return S(t).Priority == 2; }, nullptr},
    {kPriLowest + 2, "(8) &Normal", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(3); }, [](T t) { return S(t).Priority == 3; }, nullptr},
    {kPriLowest + 3, "(9) &Above Normal", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(4); }, [](T t) { return S(t).Priority == 4; }, nullptr},
    {kPriLowest + 4, "(10) &Highest", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(5); }, [](T t) { return S(t).Priority == 5; }, nullptr},
    {kPriTimeCritical, "(15) &Time Critical", nullptr, nullptr, nullptr, Group::Priority,
     [](T t) { t.doc.SetPriority(6); }, [](T t) { return S(t).Priority == 6; }, nullptr},
    {kSaveSettings, "&Save Settings", nullptr, "Save current settings to INI file", nullptr,
     Group::None, [](T t) { t.frame.SaveSettings(); }, nullptr, nullptr},
    // &View
    {kToolbar, "&Toolbar", nullptr, "Show or hide the toolbar\nToggle ToolBar", nullptr,
     Group::None, [](T t) { t.frame.ToggleToolBar(); }, [](T t) { return t.frame.ToolBarShown(); },
     nullptr},
    {kStatusBar, "&Status Bar", nullptr, "Show or hide the status bar\nToggle StatusBar", nullptr,
     Group::None, [](T t) { t.frame.ToggleStatusBar(); },
     [](T t) { return t.frame.StatusBarShown(); }, nullptr},
    // &Help
    {kAbout, "&About...", nullptr, "Show the program's version and contact information\nAbout",
     "about", Group::None, [](T t) { t.frame.ShowAbout(); }, nullptr, nullptr},
    {kHelp, "&Contents", "F1", "Open the user guide", nullptr, Group::None,
     [](T t) { t.doc.Help(); }, nullptr, nullptr},
};

}  // namespace

// The span points into a static vector that is filled once and never changed afterwards. It costs
// no copy, and it and pointers to its rows stay valid until the static objects are destroyed at
// program exit.
std::span<const Command> Commands() {
  // The lambda runs on the first call, and C++ guarantees that this happens once even if several
  // threads arrive together. Building the rows inside it lets the finished vector be const. It
  // also means FormatOf is called when the list is first wanted, not while this file's own table
  // is set up.
  static const std::vector<Command> all = [] {
    std::vector<Command> v;
    // The fixed table is copied row by row, rather than as a block, so that the format rows can be
    // slipped in at their place. The copies are cheap: a row holds numbers and pointers, not the
    // texts themselves.
    for (const Command& c : kCommands) {
      v.push_back(c);
      // The format rows go directly after the Deselect All row and ahead of File Details, so the
      // list runs 32820, 32779 and up, then 32829. This row is the sole anchor for them: if it is
      // taken out of kCommands, the CodeFormat commands vanish from the list without a compile
      // error, and if it is moved, they move with it.
      if (c.id == kDeselectAll)
        AppendFormatCommands(v, std::make_index_sequence<kCodeFormatCount>());
    }
    return v;
  }();
  return all;
}

// The scan is linear and the first match wins, so ids must be unique across the fixed rows and the
// format rows. For example, 32801 finds the row kPriLowest + 4, whose run sets priority 5. The
// result points into the shared list, so a caller may keep it but must not free it.
const Command* Find(int id) {
  // Searching Commands() instead of kCommands is what makes the format ids findable, since those
  // rows exist only in the combined list. The first search also builds that list if nothing has
  // asked for it yet.
  for (const Command& c : Commands())
    if (c.id == id) return &c;
  // An id without a row, such as 32808, which lies unused between two commands, ends up here.
  // Callers have to test for null before they use the row.
  return nullptr;
}

}  // namespace korv::cmd
