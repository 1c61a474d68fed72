// SPDX-License-Identifier: MIT
// An allocator that runs out of memory when a test says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/allocator.h"

namespace korv::test {

// Hands out buffers as the default allocator does, but refuses the first
// `refuseFirst` requests, every request after the first `grant`, and every
// request larger than `refuseAbove`; records every size asked for.
class RefusingAllocator : public Allocator {
 public:
  std::size_t refuseFirst = 0;
  std::size_t grant = SIZE_MAX;
  std::size_t refuseAbove = SIZE_MAX;
  std::vector<std::size_t> requests;

  // Refuses every request.
  static RefusingAllocator Nothing();
  // Refuses every request of `size` bytes or more.
  static RefusingAllocator Below(std::size_t size);

  Buffer Allocate(std::size_t size) noexcept override;
};

}  // namespace korv::test
