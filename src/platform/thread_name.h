// SPDX-License-Identifier: MIT
// The name a thread shows in ps, top and debuggers.
#pragma once

namespace korv {

// Names the calling thread; at most 15 characters are kept.
void NameThisThread(const char* name);

}  // namespace korv
