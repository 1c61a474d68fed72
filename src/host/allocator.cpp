// SPDX-License-Identifier: MIT
#include "host/allocator.h"

#include <array>
#include <cstring>
#include <mutex>
#include <new>

namespace korv {

namespace {

// Buffers from this size up are kept when freed: below it the heap reuses
// its own blocks cheaply.
constexpr std::size_t kKeptFrom = 16 * 1024;
// At most this many bytes are kept, so memory stays flat: a section's buffers
// of every codec fit, with room for one set of a second section.
constexpr std::size_t kMostKeptBytes = 4 * 1024 * 1024;
constexpr std::size_t kMostKept = 8;

struct Kept {
  char* p = nullptr;
  std::size_t capacity = 0;
};

class KeptBuffers {
 public:
  // The smallest kept buffer of at least `size` bytes, taken out; null when none fits.
  Kept Take(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Kept* best = nullptr;
    for (Kept& k : kept_)
      if (k.p != nullptr && k.capacity >= size && (best == nullptr || k.capacity < best->capacity))
        best = &k;
    if (best == nullptr) return {};
    Kept got = *best;
    *best = {};
    bytes_ -= got.capacity;
    return got;
  }
  // Keeps `p` when there is room, else frees it.
  void Give(char* p, std::size_t capacity) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (bytes_ + capacity <= kMostKeptBytes) {
        for (Kept& k : kept_) {
          if (k.p == nullptr) {
            k = {p, capacity};
            bytes_ += capacity;
            return;
          }
        }
      }
    }
    delete[] p;
  }

 private:
  std::mutex mutex_;
  std::array<Kept, kMostKept> kept_{};
  std::size_t bytes_ = 0;
};

KeptBuffers& Keeper() {
  // Never destroyed: buffers may be freed while static objects go away.
  static KeptBuffers* keeper = new KeptBuffers;
  return *keeper;
}

}  // namespace

void BufferRelease::operator()(char* p) const noexcept {
  if (p == nullptr) return;
  if (capacity >= kKeptFrom) {
    Keeper().Give(p, capacity);
  } else {
    delete[] p;
  }
}

Buffer Allocator::Allocate(std::size_t size) noexcept {
  if (size >= kKeptFrom) {
    if (const Kept k = Keeper().Take(size); k.p != nullptr) {
      std::memset(k.p, 0, size);
      return Buffer(k.p, BufferRelease{k.capacity});
    }
  }
  char* p = new (std::nothrow) char[size]();
  return Buffer(p, BufferRelease{size});
}

Allocator& DefaultAllocator() {
  static Allocator allocator;
  return allocator;
}

}  // namespace korv
