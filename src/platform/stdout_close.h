// SPDX-License-Identifier: MIT
// The last check of a run that printed to stdout: everything buffered is
// written and the stream closed, and a failure to do so is an error of the
// run (a full disk, a closed pipe), never silently lost.
#pragma once

#include <string>

namespace korv {

// Flushes and closes stdout. False when something written to it never got
// there; `error` then holds the system's reason. A stdout that was closed
// before the program started is no error when nothing was written to it.
bool CloseStdout(std::string& error);

}  // namespace korv
