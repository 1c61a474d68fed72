// SPDX-License-Identifier: MIT
#include "codecs/md5.h"

#include <cstring>

namespace korv {
namespace {

// Computes the MD5 digest of bytes that arrive in pieces of any size. Update collects them in
// pending_ until 64 are there and passes full blocks to Block, which mixes them into state_.
// length_ counts all bytes, so its remainder by 64 is also the fill of pending_. Finish sends the
// padding through Update and so changes the state: call it once, after the last data.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The left rotations of each round, four to a round.
constexpr int kShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// n must be 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::Block(const uint8_t* p) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t{p[4 * i]} | uint32_t{p[4 * i + 1]} << 8 | uint32_t{p[4 * i + 2]} << 16 |
           uint32_t{p[4 * i + 3]} << 24;
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    // At i = 17, g is 86 % 16 = 6 and the rotation is kShift[5] = 9.
    const uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[(i / 16) * 4 + i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Update(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::size_t have = static_cast<std::size_t>(length_ % 64);
  length_ += n;
  if (have > 0) {
    // With 60 bytes pending and 10 arriving, 4 complete the block and 6 start the next.
    const std::size_t take = n < 64 - have ? n : 64 - have;
    std::memcpy(pending_ + have, p, take);
    p += take;
    n -= take;
    have += take;
    if (have < 64) return;
    Block(pending_);
  }
  for (; n >= 64; p += 64, n -= 64) Block(p);
  std::memcpy(pending_, p, n);
}

Md5::Digest Md5::Finish() {
  // Taken before the padding, which Update adds to length_ as well.
  const uint64_t bits = length_ * 8;
  static constexpr uint8_t kPad[64] = {0x80};
  const std::size_t have = static_cast<std::size_t>(length_ % 64);
  // Pads to 56 bytes past a block boundary: 3 pending bytes take 53, 60 take 60, and 56 take all
  // 64 of kPad.
  Update(kPad, have < 56 ? 56 - have : 120 - have);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
  // These 8 bytes complete the block, so Update runs Block on it and state_ is final.
  Update(tail, 8);
  Digest out;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  return out;
}

}  // namespace korv
