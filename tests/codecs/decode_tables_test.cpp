// SPDX-License-Identifier: MIT
#include "codecs/decode_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace korv {
namespace {

struct Alphabet {
  const char* name;
  const char* encode;  // what the encoder writes
  DecodeTable DecodeTables::*table;
  char zero;  // what pads a short last group
};

const Alphabet kAlphabets[] = {
    {"base64", kBase64Alphabet, &DecodeTables::base64, '='},
    {"uu", kUuEncodeAlphabet, &DecodeTables::uu, '`'},
    {"xx", kXxAlphabet, &DecodeTables::xx, '+'},
    {"binhex", kBinHexAlphabet, &DecodeTables::binhex, '!'},
};

// Checks the lookup tables that BuildDecodeTables fills, first at hand-picked entries, then for
// all 256 byte values of each table against its alphabet. Each test takes its own freshly built
// copy, so the tests share no state.
DecodeTables Built() {
  DecodeTables t;
  BuildDecodeTables(t);
  return t;
}

// 768 bytes: every byte value at each of the three places of a group.
std::vector<uint8_t> EveryByteEverywhere() {
  std::vector<uint8_t> data(768);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  return data;
}

// What the encoder writes with an alphabet, its decode table reads back:
// every 6-bit value has its own character, and the table knows each of them.
TEST(DecodeTables, WhatEachAlphabetWritesItsTableReadsBack) {
  const DecodeTables t = Built();
  const std::vector<uint8_t> data = EveryByteEverywhere();
  for (const Alphabet& a : kAlphabets) {
    SCOPED_TRACE(a.name);
    ASSERT_EQ(std::strlen(a.encode), 64u);
    std::string text(data.size() / 3 * 4, '\0');
    EncodeGroups(a.encode, data.data(), data.size() / 3, text.data());
    EXPECT_EQ(std::set<char>(text.begin(), text.end()).size(), 64u);
    std::vector<uint8_t> back(data.size());
    DecodeGroups(t.*a.table, text.data(), text.size() / 4, back.data());
    EXPECT_EQ(back, data);

    // A short last group, padded as it is carried, gives its one or two bytes.
    for (std::size_t count : {1u, 2u}) {
      for (int b = 0; b < 256; ++b) {
        const uint8_t src[2] = {static_cast<uint8_t>(b), static_cast<uint8_t>(255 - b)};
        char group[4] = {a.zero, a.zero, a.zero, a.zero};
        EncodeShortGroup(a.encode, src, count, group);
        uint8_t got[3] = {};
        DecodeGroups(t.*a.table, group, 1, got);
        ASSERT_EQ(got[0], src[0]) << count << " " << b;
        if (count == 2) {
          ASSERT_EQ(got[1], src[1]) << b;
        }
      }
    }
  }
}

// "Cat" as each format's encoders write it, one group.
TEST(DecodeTables, KnownGroupsDecode) {
  const DecodeTables t = Built();
  const struct {
    const char* name;
    const DecodeTable& table;
    const char* group;
  } rows[] = {
      {"base64", t.base64, "Q2F0"},
      {"uu", t.uu, "0V%T"},
      {"xx", t.xx, "Eq3o"},
      {"binhex", t.binhex, "3f&d"},
  };
  for (const auto& r : rows) {
    uint8_t got[3] = {};
    DecodeGroups(r.table, r.group, 1, got);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), 3), "Cat") << r.name;
  }
}

// A character no alphabet writer puts there adds zero bits, never the value
// of some other character; UU reads the space of older writers as the grave
// accent it writes itself.
TEST(DecodeTables, ForeignCharactersAddZeroBits) {
  const DecodeTables t = Built();
  for (const Alphabet& a : kAlphabets) {
    SCOPED_TRACE(a.name);
    const std::string written = a.encode;
    for (int c = 0; c < 256; ++c) {
      if (written.find(static_cast<char>(c)) != std::string::npos) continue;
      if (a.table == &DecodeTables::uu && c == ' ') continue;
      EXPECT_EQ((t.*a.table)[c], 0) << c;
    }
  }
  uint8_t spaces[3] = {1, 1, 1}, graves[3] = {2, 2, 2};
  DecodeGroups(t.uu, "  ! ", 1, spaces);
  DecodeGroups(t.uu, "``!`", 1, graves);
  EXPECT_EQ(std::vector<uint8_t>(spaces, spaces + 3), (std::vector<uint8_t>{0, 0, 0x40}));
  EXPECT_EQ(std::vector<uint8_t>(graves, graves + 3), (std::vector<uint8_t>{0, 0, 0x40}));
}

}  // namespace
}  // namespace korv
