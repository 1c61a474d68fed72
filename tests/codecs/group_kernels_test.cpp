// SPDX-License-Identifier: MIT
#include "codecs/group_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv {
namespace {

using namespace korv::test;

std::vector<KernelLevel> VectorLevels() {
  std::vector<KernelLevel> levels;
  for (KernelLevel l : KernelLevels())
    if (l >= KernelLevel::Ssse3) levels.push_back(l);
  return levels;
}

// A table of `runs` random runs of consecutive values, everything else 0.
DecodeTable RunsTable(std::mt19937& gen, int runs) {
  DecodeTable t{};
  for (int r = 0; r < runs; ++r) {
    // lo lies in 1 to 240, so byte 0 keeps the value 0. With lo 240 and span 19 the run would
    // reach 259; the loop's second bound cuts it at 255. A later run overwrites an earlier one
    // where they overlap.
    int lo = static_cast<int>(gen() % 240) + 1;
    int span = static_cast<int>(gen() % 20);
    int base = static_cast<int>(gen() % 64);
    // The mask wraps values past 63 to 0: base 62 and span 3 give 62, 63, 0, 1.
    for (int c = lo; c <= lo + span && c < 256; ++c)
      t[c] = static_cast<uint8_t>((base + c - lo) & 63);
  }
  return t;
}

// A table of many runs: random bytes of 0x20 .. 0x7F with random values.
DecodeTable RowsTable(std::mt19937& gen) {
  DecodeTable t{};
  for (int i = 0; i < 60; ++i) t[0x20 + gen() % 0x60] = static_cast<uint8_t>(gen() % 64);
  return t;
}

struct Named {
  const char* name;
  DecodeTable table;
};

std::vector<Named> KernelTables() {
  std::mt19937 gen(5);
  std::vector<Named> tables = {{"Base64", Tables().base64},
                               {"UU", Tables().uu},
                               {"XX", Tables().xx},
                               {"BinHex", Tables().binhex}};  // too many runs: by rows
  for (int i = 0; i < 6; ++i) tables.push_back({"random runs", RunsTable(gen, 1 + i % 6)});
  for (int i = 0; i < 3; ++i) tables.push_back({"random rows", RowsTable(gen)});
  return tables;
}

// Random characters, no line feed: only from the table's alphabet (the usual
// line) or with one in `dirt` from anywhere.
std::string Characters(std::mt19937& gen, const DecodeTable& table, std::size_t n, unsigned dirt) {
  std::vector<char> alphabet;
  // A character whose value is 0, such as A in Base64, cannot be told from one outside the
  // alphabet and is left out. A line feed is left out because DecodeLine refuses a line that holds
  // one.
  for (int c = 0; c < 256; ++c)
    if (table[c] != 0 && c != '\n') alphabet.push_back(static_cast<char>(c));
  std::string s(n, 'A');
  for (auto& c : s) {
    // With dirt 0 the condition short-circuits before the modulo, which would divide by zero. With
    // dirt 16 about one character in 16 can be any byte but a line feed; an empty alphabet makes
    // that so for the whole string.
    if (!alphabet.empty() && (dirt == 0 || gen() % dirt != 0))
      c = alphabet[gen() % alphabet.size()];
    else
      do c = static_cast<char>(gen());
      while (c == '\n');
  }
  return s;
}

// Every vector kernel gives the scalar kernel's bytes at every line length and
// writes nothing past its scratch room.
TEST(GroupKernels, VectorKernelsGiveTheScalarBytes) {
  std::mt19937 gen(9);
  constexpr uint8_t kGuard = 0xA5;
  for (const Named& t : KernelTables()) {
    const GroupKernel scalar(t.table, KernelLevel::Scalar);
    for (KernelLevel level : VectorLevels()) {
      const GroupKernel kernel(t.table, level);
      for (std::size_t chars = 0; chars <= 256; chars += 4) {
        SCOPED_TRACE(std::string(t.name) + ", level " + std::to_string(static_cast<int>(level)) +
                     ", " + std::to_string(chars) + " characters");
        const std::string line = Characters(gen, t.table, chars, chars % 8 == 0 ? 0 : 16);
        const std::size_t bytes = chars / 4 * 3;
        // A kernel may write up to kKernelSlack bytes after the result, so the 16 guard bytes
        // begin past that room. For 76 characters the result is 57 bytes.
        std::vector<uint8_t> want(bytes + kKernelSlack), got(bytes + kKernelSlack + 16, kGuard);
        ASSERT_TRUE(scalar.DecodeLine(line.data(), chars, want.data()));
        ASSERT_TRUE(kernel.DecodeLine(line.data(), chars, got.data()));
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + bytes, got.begin()));
        for (std::size_t i = bytes + kKernelSlack; i < got.size(); ++i) ASSERT_EQ(got[i], kGuard);
      }
    }
  }
}

// Each byte value at the lane edges of a clean line: the table of every byte,
// alphabet or not, comes out as the scalar kernel has it.
TEST(GroupKernels, EveryByteAtTheLaneEdges) {
  std::mt19937 gen(3);
  for (const Named& t : KernelTables()) {
    const GroupKernel scalar(t.table, KernelLevel::Scalar);
    const std::string clean = Characters(gen, t.table, 64, 0);
    for (KernelLevel level : VectorLevels()) {
      const GroupKernel kernel(t.table, level);
      for (std::size_t at : {0u, 1u, 15u, 16u, 31u, 32u, 63u}) {
        for (int b = 0; b < 256; ++b) {
          std::string line = clean;
          line[at] = static_cast<char>(b);
          std::vector<uint8_t> want(48 + kKernelSlack), got(48 + kKernelSlack);
          // The line feed among the 256 values makes the kernels refuse, so the two results are
          // compared instead of being expected true, and the bytes count only after a success.
          bool ok = scalar.DecodeLine(line.data(), 64, want.data());
          ASSERT_EQ(kernel.DecodeLine(line.data(), 64, got.data()), ok) << t.name << " byte " << b;
          if (ok) {
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + 48, got.begin()))
                << t.name << ", level " << static_cast<int>(level) << ", byte " << b << " at "
                << at;
          }
        }
      }
    }
  }
}

TEST(GroupKernels, LineFeedAnywhereIsReported) {
  for (KernelLevel level : KernelLevels()) {
    for (const DecodeTable* table : {&Tables().base64, &Tables().binhex}) {
      const GroupKernel kernel(*table, level);
      for (std::size_t chars : {4u, 16u, 32u, 44u, 76u, 256u}) {
        for (std::size_t at = 0; at < chars; ++at) {
          std::string line(chars, 'Q');
          line[at] = '\n';
          std::vector<uint8_t> out(chars + kKernelSlack);
          EXPECT_FALSE(kernel.DecodeLine(line.data(), chars, out.data()))
              << "level " << static_cast<int>(level) << ", " << chars << " characters, at " << at;
        }
      }
    }
  }
}

// A clean line is vouched for with the bytes of DecodeLine; white space or
// a control character anywhere is never vouched for.
TEST(GroupKernels, CleanLinesOnlyWithoutWhiteSpace) {
  std::mt19937 gen(11);
  for (const Named& t : KernelTables()) {
    for (KernelLevel level : KernelLevels()) {
      const GroupKernel kernel(t.table, level);
      for (std::size_t chars : {4u, 16u, 32u, 44u, 76u, 256u}) {
        SCOPED_TRACE(std::string(t.name) + ", level " + std::to_string(static_cast<int>(level)) +
                     ", " + std::to_string(chars) + " characters");
        std::string line = Characters(gen, t.table, chars, 0);
        for (char& c : line)
          if (static_cast<unsigned char>(c) <= ' ') c = 'A';
        std::vector<uint8_t> want(chars + kKernelSlack), got(chars + kKernelSlack);
        ASSERT_TRUE(kernel.DecodeLine(line.data(), chars, want.data()));
        if (t.table == Tables().base64) {
          ASSERT_TRUE(kernel.DecodeCleanLine(line.data(), chars, got.data()));
        }
        if (kernel.DecodeCleanLine(line.data(), chars, got.data())) {
          EXPECT_TRUE(std::equal(want.begin(), want.begin() + chars / 4 * 3, got.begin()));
        }
        for (std::size_t at = 0; at < chars; ++at) {
          for (char blank : {' ', '\t', '\r', '\v', '\f', '\n', '\0'}) {
            std::string dirty = line;
            dirty[at] = blank;
            ASSERT_FALSE(kernel.DecodeCleanLine(dirty.data(), chars, got.data())) << "at " << at;
          }
        }
      }
    }
  }
}

TEST(GroupKernels, TablesSplitIntoRuns) {
  TableRuns runs;
  EXPECT_TRUE(SplitIntoRuns(Tables().base64, runs));
  EXPECT_EQ(runs.count, 5);  // A-Z, a-z, 0-9, "+", "/"
  EXPECT_TRUE(SplitIntoRuns(Tables().uu, runs));
  EXPECT_EQ(runs.count, 1);  // space to "_"; the grave accent is 0 like any other byte
  EXPECT_TRUE(SplitIntoRuns(Tables().xx, runs));
  EXPECT_EQ(runs.count, 4);  // "+" is 0 like any other byte
  EXPECT_FALSE(SplitIntoRuns(Tables().binhex, runs));
  // BinHex takes the kernel by rows instead; a table with a value above 0x7F
  // has none.
  TableRows rows;
  EXPECT_TRUE(SplitIntoRows(Tables().binhex, rows));
  if (CpuKernelLevel() >= KernelLevel::Ssse3) {
    EXPECT_EQ(GroupKernel(Tables().binhex, CpuKernelLevel()).Level(), CpuKernelLevel());
  }
  DecodeTable high = Tables().binhex;
  high[0xC1] = 7;
  EXPECT_FALSE(SplitIntoRows(high, rows));
  EXPECT_EQ(GroupKernel(high, CpuKernelLevel()).Level(), KernelLevel::Scalar);
}

}  // namespace
}  // namespace korv
