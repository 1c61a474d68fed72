// SPDX-License-Identifier: MIT
#include "decode/clipboard_input.h"

#include <cstring>

#include "platform/output.h"

namespace korv {

bool ClipboardInput::ReadText(std::string& text) {
  Clipboard* clip = clipboard_;
  if (!clip || !clip->Open()) {
    ui_.ShowMessage(
        {"Cannot gain access to clipboard!", kCaptionClipboardError, Buttons::Ok, Icon::Warning});
    return false;
  }
  std::string data;
  if (!clip->GetText(data)) {
    clip->Close();
    ui_.ShowMessage(
        {"Error obtaining text from Clipboard!", kCaptionClipboardError, Buttons::Ok, Icon::Error});
    return false;
  }
  // The text ends at its first NUL, as clipboard text does.
  const std::size_t len = strnlen(data.data(), data.size());
  Buffer buf = alloc_.Allocate(len + 5);
  if (!buf) {
    clip->Close();
    ui_.ShowMessage({kNoMemory, kCaptionError, Buttons::Ok, Icon::None});
    return false;
  }
  std::memcpy(buf.get(), data.data(), len);
  std::string().swap(data);
  text.assign(buf.get(), len);
  clip->Close();
  return true;
}

// The copy has a name only for the user to see: it is removed at once, and
// the copy is read through the descriptor kept for it.
ClipboardInput::Copy ClipboardInput::CopyText(PrivateCopy& copy, Random& random) {
  std::string text;
  if (!ReadText(text)) return Unread;
  bool written = false;
  if (copy.CreateNamed(random)) {
    ui_.SetStatus("Saving Clipboard Buffer to Temporary File...");
    FileOutput out;
    out.Adopt(copy.Writer(), copy.Path());
    out.Write(text);
    // A temporary file that could not be written whole is no use.
    written = out.Close();
  }
  if (written) return Copied;
  ui_.ShowMessage({"Unable to create temporary file for decoding!", kCaptionFileError, Buttons::Ok,
                   Icon::Warning});
  return NoCopy;
}

void ClipboardInput::EmptyIfDecoded(const DecodeOutcome& outcome) {
  Clipboard* clip = clipboard_;
  if (!clip || !outcome.Completed() || outcome.written == 0) return;
  if (!clip->Open()) return;
  clip->Empty();
  clip->Close();
}

}  // namespace korv
