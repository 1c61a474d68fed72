// SPDX-License-Identifier: MIT
#include "support/refusing_allocator.h"

namespace korv::test {

// Logs each size before testing the limits, so refused requests count toward refuseFirst and grant
// too.
RefusingAllocator RefusingAllocator::Nothing() {
  RefusingAllocator a;
  a.grant = 0;
  return a;
}

RefusingAllocator RefusingAllocator::Below(std::size_t size) {
  // For zero, size - 1 would wrap to SIZE_MAX and refuse nothing.
  if (size == 0) return Nothing();
  RefusingAllocator a;
  a.refuseAbove = size - 1;
  return a;
}

Buffer RefusingAllocator::Allocate(std::size_t size) noexcept {
  requests.push_back(size);
  std::size_t n = requests.size();
  if (n <= refuseFirst || n > grant || size > refuseAbove) return nullptr;
  return Allocator::Allocate(size);
}

}  // namespace korv::test
