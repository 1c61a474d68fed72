// SPDX-License-Identifier: MIT
#include "platform/thread_name.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace korv {

void NameThisThread(const char* name) {
  // The kernel takes 15 bytes and refuses a longer name outright.
  const std::string kept(name, std::min<std::size_t>(std::strlen(name), 15));
  (void)pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace korv
