// SPDX-License-Identifier: MIT
// MD5 (RFC 1321), for the Content-MD5 field some mailers give a part: the
// digest of its decoded bytes, which tells a part cut short or damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korv {

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  void Update(const void* bytes, std::size_t n);
  // The digest of everything passed to Update; the object is spent.
  Digest Finish();

 private:
  void Block(const uint8_t* p);

  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes passed so far
  uint8_t pending_[64] = {};
};

}  // namespace korv
