// SPDX-License-Identifier: MIT
#include "host/codec_host.h"

namespace korv {

Buffer CodecHost::AllocateShrinking(std::size_t size, std::size_t shrink, std::size_t minimum,
                                    std::size_t& got) noexcept {
  got = 0;
  for (std::size_t s = size; s >= minimum; s -= shrink) {
    if (Buffer b = alloc_.Allocate(s)) {
      got = s;
      return b;
    }
    // Stops before the next size would fall under `minimum`; subtracting first could wrap the
    // unsigned `s` to a huge value. With 100, 40 and 30 it tries 100 and 60, then stops, as 60 <
    // 70.
    if (s < minimum + shrink) break;
  }
  return nullptr;
}

}  // namespace korv
