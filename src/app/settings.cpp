// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include "app/ini_file.h"
#include "codecs/code_format.h"
#include "platform/files.h"

namespace korv {

namespace {

// Moves the user's options between an IniFile and the Settings struct, under one section.
// LoadSettings gives absent keys a default and narrows or checks what it reads; StoreSettings
// writes the same keys back, in memory only, so the caller still has to save the file. A stored
// option needs its line in both functions under the same key.
int32_t Bool(long long v) { return v != 0 ? 1 : 0; }

}  // namespace

void LoadSettings(const IniFile& ini, Settings& s, WindowPlacement& placement) {
  if (!ini.Loaded()) return;
  auto get = [&](const char* key, long long fallback) {
    return ini.GetInt(kIniSection, key, fallback);
  };

  // Collected in a local first, so that placement is replaced whole or not at all.
  WindowRect pos;
  pos.left = static_cast<int32_t>(get("posleft", -1));
  pos.top = static_cast<int32_t>(get("postop", -1));
  pos.right = static_cast<int32_t>(get("posright", -1));
  pos.bottom = static_cast<int32_t>(get("posbottom", -1));

  long long codeForm = get("CodeForm", 0);
  // An invalid number leaves the caller's value in place instead of resetting it to 0.
  if (IsValidCodeFormat(codeForm)) s.CodeForm = static_cast<int32_t>(codeForm);
  // The cast keeps the low 8 bits: a stored 257 is read as 1.
  s.DecMode = static_cast<uint8_t>(get("DecMode", 0));
  s.JoinMode = static_cast<uint8_t>(get("JoinMode", 0));
  s.ConfirmJoin = Bool(get("ConfirmJoin", 0));
  s.FastDec = Bool(get("FastDec", 0));
  s.EncMode = Bool(get("EncMode", 0));
  // These two bypass Bool, so a 2 in the file is written back as 2.
  s.DecDefault = static_cast<int32_t>(get("DecDefault", 1));
  s.EncDefault = static_cast<int32_t>(get("EncDefault", 1));
  // A directory text is empty or ends with "/", also when edited by hand.
  s.DecPath = WithTrailingSlash(ini.GetString(kIniSection, "DecPath", ""));
  s.EncPath = WithTrailingSlash(ini.GetString(kIniSection, "EncPath", ""));
  s.MailboxUrl = ini.GetString(kIniSection, "MailboxUrl", "");
  s.Fullpath = Bool(get("Fullpath", 1));
  s.IdleState = Bool(get("IdleState", 0));
  long long priority = get("Priority", 3);
  // A stored 7 changes nothing, whereas an absent key sets 3.
  if (priority >= 0 && priority <= 6) s.Priority = static_cast<int32_t>(priority);
  s.CloseDialog = Bool(get("CloseDialog", 1));
  s.EmptyClip = Bool(get("EmptyClip", 1));
  s.SyncOutputs = Bool(get("SyncOutputs", 0));
  s.KeepContainers = Bool(get("KeepContainers", 1));
  s.TnefBody = Bool(get("TnefBody", 0));

  // Only a rectangle with a real right and bottom edge is used.
  if (pos.right >= 0 && pos.bottom >= 0) placement = pos;
}

void StoreSettings(IniFile& ini, const Settings& s, const WindowRect& window) {
  auto put = [&](const char* key, long long value) { ini.SetInt(kIniSection, key, value); };
  // A rectangle still at -1 is written as it is; LoadSettings ignores it on the next read.
  put("posleft", window.left);
  put("postop", window.top);
  put("posright", window.right);
  put("posbottom", window.bottom);
  put("CodeForm", s.CodeForm);
  put("DecMode", s.DecMode);
  put("JoinMode", s.JoinMode);
  put("ConfirmJoin", s.ConfirmJoin);
  put("FastDec", s.FastDec);
  put("EncMode", s.EncMode);
  put("DecDefault", s.DecDefault);
  put("EncDefault", s.EncDefault);
  ini.Set(kIniSection, "DecPath", s.DecPath);
  ini.Set(kIniSection, "EncPath", s.EncPath);
  ini.Set(kIniSection, "MailboxUrl", s.MailboxUrl);
  put("Fullpath", s.Fullpath);
  put("IdleState", s.IdleState);
  put("Priority", s.Priority);
  put("CloseDialog", s.CloseDialog);
  put("EmptyClip", s.EmptyClip);
  put("SyncOutputs", s.SyncOutputs);
  put("KeepContainers", s.KeepContainers);
  put("TnefBody", s.TnefBody);
}

}  // namespace korv
