// SPDX-License-Identifier: MIT
#include "host/codec_host.h"

#include <new>

namespace korv {

Buffer Allocator::Allocate(std::size_t size) noexcept {
  // The trailing parentheses zero the buffer; nothrow turns exhaustion into null.
  char* p = new (std::nothrow) char[size]();
  return Buffer(p);
}

Allocator& DefaultAllocator() {
  static Allocator allocator;
  return allocator;
}

Buffer CodecHost::AllocateShrinking(std::size_t size, std::size_t shrink, std::size_t minimum,
                                    std::size_t& got) noexcept {
  got = 0;
  for (std::size_t s = size; s >= minimum; s -= shrink) {
    if (Buffer b = alloc_.Allocate(s)) {
      got = s;
      return b;
    }
    // Stops before the unsigned subtraction could pass below the minimum: 100 shrinking by 30 with
    // minimum 50 tries 100, then 70.
    if (s < minimum + shrink) break;
  }
  return nullptr;
}

}  // namespace korv
