// SPDX-License-Identifier: MIT
// Command ids of menu 128, toolbar 128 and context menu 141, and the status
// prompts ("prompt\ntool tip") of the commands that have one.
#pragma once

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
  kFormatMime = 32779,  // to kFormatBinHex = 32783, in CodeFormat order
  kFormatBinHex = 32783,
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
  kFormatYenc = 32840,  // CodeFormat 5, after the five of the original menu
};

// Status bar panes.
inline constexpr int kPaneSel = 59143;
inline constexpr int kPaneTot = 59142;

// The prompt of a command ("status text\ntool tip"), or null when it has none.
const char* Prompt(int id);

}  // namespace korv::cmd
