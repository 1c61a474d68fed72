// SPDX-License-Identifier: MIT
#include "codecs/binhex_kernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/binhex.h"
#include "codecs/binhex_crc.h"
#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv::test {
namespace {

unsigned CrcByBits(unsigned crc, const uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= unsigned{p[i]} << 8;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x8000u) ? ((crc << 1) ^ 0x1021u) : (crc << 1);
    crc &= 0xFFFFu;
  }
  return crc;
}

// Every CRC against the bit formula at every length around the folding's
// 16-, 64- and 128-byte steps, from several alignments and starting values;
// also where a forced fallback takes a lower level.
TEST(BinHexCrcLevels, AgreeAtEveryLengthAndAlignment) {
  const std::string data = RandomBytes(1200, 21);
  const auto* base = reinterpret_cast<const uint8_t*>(data.data());
  const CrcFn levels[] = {BinHexCrcTable, CrcFor(CrcLevel::Clmul), CrcFor(CrcLevel::Vpclmul),
                          CrcFor(CrcLevel::Table), BinHexCrc};
  for (unsigned start : {0x0000u, 0x1D0Fu, 0xFFFFu}) {
    for (std::size_t offset = 0; offset < 16; offset += 5) {
      for (std::size_t n = 0; n + offset <= data.size(); n += n < 300 ? 1 : 7) {
        const unsigned want = CrcByBits(start, base + offset, n);
        for (CrcFn crc : levels)
          ASSERT_EQ(crc(static_cast<uint16_t>(start), base + offset, n), want)
              << "length " << n << " offset " << offset;
      }
    }
  }
  // Data made of the bytes that stress the reduction most.
  for (uint8_t fill : {0x00, 0xFF, 0x80, 0x90}) {
    const std::vector<uint8_t> same(1100, fill);
    for (CrcFn crc : levels)
      EXPECT_EQ(crc(0xFFFF, same.data(), same.size()), CrcByBits(0xFFFF, same.data(), same.size()));
  }
  if (CpuCrcLevel() >= CrcLevel::Clmul) {
    EXPECT_EQ(CrcFor(CrcLevel::Clmul), BinHexCrcClmul);
  }
  if (CpuCrcLevel() == CrcLevel::Vpclmul) {
    EXPECT_EQ(CrcFor(CrcLevel::Vpclmul), BinHexCrcVpclmul);
  }
  EXPECT_EQ(CrcFor(CrcLevel::Table), BinHexCrcTable);
}

// Every byte value at every place of a block, and random runs of every
// length, give the table's values at every level, for the BinHex table and
// for one the AVX2 kernel does not take.
TEST(SixBitKernel, EveryLevelGivesTheTableBytes) {
  std::string chars;
  for (int rep = 0; rep < 3; ++rep)
    for (int b = 0; b < 256; ++b) chars += static_cast<char>((b * 7 + rep) & 0xFF);
  chars += RandomBytes(1000, 3);
  for (const DecodeTable* table : {&Tables().binhex, &Tables().base64}) {
    for (KernelLevel level : KernelLevels()) {
      const SixBitKernel kernel(*table, level);
      for (std::size_t n = 0; n <= 260; n += 4) {
        for (std::size_t from :
             {std::size_t{0}, std::size_t{1}, std::size_t{97}, chars.size() - n}) {
          std::vector<uint8_t> want(n / 4 * 3 + kKernelSlack), got(want.size());
          DecodeGroups(*table, chars.data() + from, n / 4, want.data());
          kernel.Decode(chars.data() + from, n, got.data());
          want.resize(n / 4 * 3);
          got.resize(n / 4 * 3);
          ASSERT_EQ(got, want) << "level " << static_cast<int>(level) << " length " << n;
        }
      }
      const std::size_t whole = chars.size() / 4 * 4;
      std::vector<uint8_t> want(whole / 4 * 3 + kKernelSlack), got(want.size());
      DecodeGroups(*table, chars.data(), whole / 4, want.data());
      kernel.Decode(chars.data(), whole, got.data());
      want.resize(whole / 4 * 3);
      got.resize(whole / 4 * 3);
      EXPECT_EQ(got, want);
    }
  }
  if (CpuKernelLevel() >= KernelLevel::Ssse3) {
    EXPECT_EQ(SixBitKernel(Tables().binhex, CpuKernelLevel()).Level(), CpuKernelLevel());
  }
}

// A marker at every place, or none, in spans of every length: the bytes
// before it copied, its place returned.
TEST(MarkerCopy, StopsAtTheFirstMarker) {
  const std::string text = RandomBytes(200, 5);
  std::vector<uint8_t> plain(text.begin(), text.end());
  for (auto& b : plain)
    if (b == 0x90) b = 0x91;
  for (KernelLevel level : KernelLevels()) {
    const MarkerCopyFn copy = MarkerCopyFor(level);
    for (std::size_t count = 0; count <= 140; ++count) {
      for (std::size_t marker = 0; marker <= count + 1; ++marker) {
        std::vector<uint8_t> src = plain;
        if (marker < src.size()) src[marker] = 0x90;
        if (marker + 3 < src.size()) src[marker + 3] = 0x90;  // a second one changes nothing
        std::vector<uint8_t> dst(count + 1, 0xEE);
        const std::size_t want = std::min(marker, count);
        ASSERT_EQ(copy(src.data(), count, dst.data()), want)
            << "level " << static_cast<int>(level) << " count " << count << " marker " << marker;
        ASSERT_TRUE(std::equal(src.begin(), src.begin() + want, dst.begin()));
        ASSERT_EQ(dst[count], 0xEE);  // nothing written past the span
      }
    }
  }
}

// A marker or a pair of equal bytes at every place, or none, in spans of
// every length: the bytes before it copied, its place returned, as the
// scalar form gives them; a pair cut by the span's end is no run.
TEST(RunCopy, StopsWhereTheRunLayerMustLook) {
  std::vector<uint8_t> plain(200);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 % 0x90);
  const RunCopyFn scalar = RunCopyFor(KernelLevel::Scalar);
  for (KernelLevel level : KernelLevels()) {
    const RunCopyFn copy = RunCopyFor(level);
    for (std::size_t count = 0; count <= 140; ++count) {
      for (std::size_t at = 0; at <= count; ++at) {
        for (int kind = 0; kind < 2; ++kind) {
          std::vector<uint8_t> src = plain;
          if (kind == 0) src[at] = 0x90;
          if (kind == 1) src[at + 1] = src[at];
          std::vector<uint8_t> want(count + 1, 0xEE), got(count + 1, 0xEE);
          const std::size_t stop = scalar(src.data(), count, want.data());
          ASSERT_EQ(stop, kind == 0 || at + 1 < count ? std::min(at, count) : count);
          ASSERT_EQ(copy(src.data(), count, got.data()), stop)
              << KernelLevelName(level) << " count " << count << " at " << at;
          ASSERT_TRUE(std::equal(want.begin(), want.begin() + stop, got.begin()));
          ASSERT_EQ(got[count], 0xEE);  // nothing written past the span
        }
      }
    }
  }
}

// The run-length layer at every level against the one-byte-at-a-time form,
// on bytes with runs of every length, markers alone and in runs, and pairs.
TEST(BinHexRle, EveryLevelCompressesAsTheScalarForm) {
  const std::string noise = RandomBytes(6000, 9);
  std::vector<uint8_t> in;
  for (std::size_t i = 0; in.size() < 5000; ++i) {
    const auto b = static_cast<uint8_t>(noise[i]);
    const std::size_t run = b < 8 ? b * 45u : b < 40 ? 2 : 1;
    in.insert(in.end(), std::max<std::size_t>(run, 1), b % 5 == 0 ? 0x90 : b);
  }
  for (std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{33}, std::size_t{2040}, in.size()}) {
    std::vector<uint8_t> want(2 * n + 2), got(2 * n + 2);
    want.resize(BinHexRleCompress(in.data(), n, want.data(), KernelLevel::Scalar));
    for (KernelLevel level : KernelLevels()) {
      got.assign(2 * n + 2, 0);
      got.resize(BinHexRleCompress(in.data(), n, got.data(), level));
      ASSERT_EQ(got, want) << KernelLevelName(level) << " " << n << " bytes";
    }
  }
}

}  // namespace
}  // namespace korv::test
