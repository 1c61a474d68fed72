// SPDX-License-Identifier: MIT
// The user's options, their defaults, and the saved main-window rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace korv {

// The INI section every key lives in.
inline constexpr const char* kIniSection = "Korvane32 v4.0 beta-3";
inline constexpr const char* kIniFileName = "korv32.ini";

// Field names are the INI keys; types keep the widths the file's read rules
// depend on (DecMode and JoinMode take the low 8 bits of what was read).
struct Settings {
  int32_t CodeForm = 0;  // CodeFormat 0..5
  uint8_t DecMode = 0;   // DetectMode
  uint8_t JoinMode = 0;  // korv::JoinMode
  int32_t ConfirmJoin = 0;
  int32_t FastDec = 0;
  int32_t EncMode = 0;     // EncodeMode
  int32_t DecDefault = 1;  // any non-zero is on, kept as read
  int32_t EncDefault = 1;
  std::string DecPath;  // empty, or ends with "/"
  std::string EncPath;
  std::string MailboxUrl;  // the last mailbox added from an IMAP server
  int32_t Fullpath = 1;
  int32_t IdleState = 0;
  int32_t Priority = 3;  // 0..6
  int32_t CloseDialog = 1;
  int32_t EmptyClip = 1;
  // Each output and its directory synced to the disk before the run reports
  // success (off: the system writes them back in its own time).
  int32_t SyncOutputs = 0;
  // A container (winmail.dat) is kept beside the files unpacked from it.
  int32_t KeepContainers = 1;
  // A winmail.dat's HTML or RTF body is saved beside its attachments.
  int32_t TnefBody = 0;
  int32_t ShowOutput = 1;    // not stored in the INI file
  int32_t ValidateCRLF = 1;  // not stored in the INI file

  bool operator==(const Settings&) const = default;
};

// A window rectangle in screen coordinates; -1 everywhere until the INI file
// supplies one.
struct WindowRect {
  int32_t left = -1;
  int32_t top = -1;
  int32_t right = -1;
  int32_t bottom = -1;

  bool operator==(const WindowRect&) const = default;
};
using WindowPlacement = WindowRect;

class IniFile;

// Reads the stored fields and the placement; a missing file changes nothing.
void LoadSettings(const IniFile& ini, Settings& settings, WindowPlacement& placement);
// Writes the rectangle and the stored fields into `ini` (in memory).
void StoreSettings(IniFile& ini, const Settings& settings, const WindowRect& window);

}  // namespace korv
