// SPDX-License-Identifier: MIT
#include "decode/input_failure.h"

namespace korv {

void ShowInputFailure(MessageHost& ui, const std::string& path, FileCause cause) {
  const char* why = InputCauseText(cause);
  // `why` is dereferenced, so it must not be null; when empty, the message ends at the path,
  // without a line break.
  ui.ShowMessage({"Error opening: " + path + (*why ? std::string("\n") + why : std::string()),
                  kCaptionFileError, Buttons::Ok, Icon::Error});
}

}  // namespace korv
