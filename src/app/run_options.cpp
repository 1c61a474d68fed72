// SPDX-License-Identifier: MIT
#include "app/run_options.h"

namespace korv {

// Copies the decoding fields of Settings into fresh DecodeOptions: stored numbers are cast to
// their enums as they stand, and integer flags become booleans.
DecodeOptions DecodeOptionsFrom(const Settings& settings) {
  DecodeOptions o;
  o.Format = static_cast<CodeFormat>(settings.CodeForm);
  o.Detect = static_cast<DetectMode>(settings.DecMode);
  o.Join = static_cast<JoinMode>(settings.JoinMode);
  o.ConfirmJoin = settings.ConfirmJoin != 0;
  o.FastDecoding = settings.FastDec != 0;
  // DecDefault is kept as read, so 2 or -1 counts as on too.
  o.UseDefaultFilename = settings.DecDefault != 0;
  o.EmptyClipboardAfterRead = settings.EmptyClip != 0;
  o.CloseOnDone = settings.CloseDialog != 0;
  o.Sync = settings.SyncOutputs != 0;
  o.KeepContainers = settings.KeepContainers != 0;
  o.TnefBody = settings.TnefBody != 0;
  o.DefaultDirectory = settings.DecPath;
  return o;
}

}  // namespace korv
