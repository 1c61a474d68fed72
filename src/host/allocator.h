// SPDX-License-Identifier: MIT
// Working buffers of the codecs come from here, so that tests can make any
// allocation fail and reach the "Unable to allocate enough memory!" paths.
#pragma once

#include <cstddef>
#include <memory>

namespace korv {

using Buffer = std::unique_ptr<char[]>;

class Allocator {
 public:
  virtual ~Allocator() = default;
  // A zero-filled buffer of `size` bytes, or null when none can be had.
  virtual Buffer Allocate(std::size_t size) noexcept;
};

Allocator& DefaultAllocator();

}  // namespace korv
