// SPDX-License-Identifier: MIT
// Working buffers of the codecs come from here, so that tests can make any
// allocation fail and reach the "Unable to allocate enough memory!" paths.
#pragma once

#include <cstddef>
#include <memory>

namespace korv {

// Frees a buffer; one with a capacity (from Allocator::Allocate) is kept for
// the next buffer of its size instead, as long as few enough are kept.
struct BufferRelease {
  std::size_t capacity = 0;
  void operator()(char* p) const noexcept;
};

using Buffer = std::unique_ptr<char[], BufferRelease>;

class Allocator {
 public:
  virtual ~Allocator() = default;
  // A zero-filled buffer of `size` bytes, or null when none can be had. The
  // large working buffers a run asks for section after section are given
  // again from the few last freed, so the pages are not mapped and zeroed
  // anew for every section of a mailbox.
  virtual Buffer Allocate(std::size_t size) noexcept;
};

Allocator& DefaultAllocator();

}  // namespace korv
