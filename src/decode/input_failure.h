// SPDX-License-Identifier: MIT
// What the user is told when a listed input can't be opened.
#pragma once

#include <string>

#include "host/message.h"
#include "platform/file_error.h"

namespace korv {

// "Error opening: PATH" for a listed input that can't be opened, with the
// reason on a line of its own.
void ShowInputFailure(MessageHost& ui, const std::string& path, FileCause cause);

}  // namespace korv
