// SPDX-License-Identifier: MIT
// The commands of menu 128, toolbar 128 and context menu 141: one table row
// per command holds everything about it (id, menu text, keys, status prompt,
// tool bar image, radio group, what it does, when it is checked or enabled).
#pragma once

#include <span>

namespace korv {
class CKorvDoc;
class CKorvView;
class CMainFrame;
}  // namespace korv

namespace korv::cmd {

enum : int {
  kNew = 57600,
  kDecode = 57601,
  kEncode = 57602,
  kAddFiles = 57603,
  kDecodeClipboard = 57604,
  kEncodeClipboard = 57605,
  kCut = 57635,
  kPaste = 57637,
  kMoveUp = 57645,
  kMoveDown = 57646,
  kAbout = 57664,
  kExit = 57665,
  kToolbar = 59392,
  kStatusBar = 59393,
  kFormatMime = 32779,  // kFormatMime + CodeFormat, one per row of the format table
  kFormatLast = 32784,  // the last id free for a format

  kEncOneFile = 32785,
  kEncIndividually = 32786,
  kIdleState = 32796,
  kPriLowest = 32797,  // 32797..32802: levels 1..6
  kPriTimeCritical = 32802,
  kPriIdle = 32803,  // level 0
  kAutoJoin = 32804,
  kConfirmJoin = 32805,
  kNoJoin = 32806,
  kFastDec = 32807,
  kFullpath = 32809,
  kDetectHeader = 32810,
  kDetectContents = 32811,
  kDetectManual = 32812,
  kEncDefault = 32813,
  kDecDefault = 32814,
  kDecPath = 32816,
  kEncPath = 32817,
  kJoinAll = 32818,
  kClearBuffer = 32819,
  kDeselectAll = 32820,
  kEmptyClip = 32822,
  kCloseDialog = 32823,
  kDelete = 32824,
  kSaveSettings = 32825,
  kHelp = 32826,
  kShowOutput = 32827,
  kValidateCrlf = 32828,
  kDetails = 32829,
  kRename = 32830,
  kDecPathClear = 32831,
  kEncPathClear = 32832,
  kKeepContainers = 32833,
  kTnefBody = 32834,
  kAddMailbox = 32835,
};

// Status bar panes.
inline constexpr int kPaneSel = 59143;
inline constexpr int kPaneTot = 59142;

// What a command acts on.
struct Target {
  CKorvDoc& doc;
  CMainFrame& frame;
  CKorvView& view;
};

// The mutually exclusive choices; their items are radio items of one group.
enum class Group { None, Format, Detect, Join, EncodeMode, Priority };

struct Command {
  int id;
  const char* text;    // the menu text; after "\t" the key shown
  const char* keys;    // the keys bound ("; " between several), or null
  const char* prompt;  // "status text\ntool tip", or null
  const char* image;   // tool bar image in :/toolbar/, or null
  Group group;
  void (*run)(const Target&);
  bool (*checked)(const Target&);  // null: not checkable
  bool (*enabled)(const Target&);  // null: always enabled
};

// Every command, in menu order.
std::span<const Command> Commands();
// The row of `id`, or null.
const Command* Find(int id);

}  // namespace korv::cmd
