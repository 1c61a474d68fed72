// SPDX-License-Identifier: MIT
#include "decode/line_prefilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "support/kernel_levels.h"
#include "support/scripted_host.h"

namespace korv {
namespace {

// Where the scan reads lines itself, and the pumps: the lines the prefilter
// passes over, and those it leaves and the scan finds it could have passed
// over too (longer than the buffer, or the last without a line end), are
// each pumped once; skip is pressed at pump `skipAt` (0: never).
struct ScanRun {
  std::vector<uint64_t> kept;
  long pumps = 0;
  uint64_t stoppedAt = 0;
  bool operator==(const ScanRun&) const = default;
};

ScanRun Scan(const std::string& text, std::size_t bufferSize, const LinePrefilter* filter,
             long skipAt) {
  static const LinePrefilter exact(KernelLevel::Scalar);
  test::ScriptedHost ui;
  RunState state;
  ui.Attach(&state);
  ui.skipAtPump = skipAt;
  CodecHost host(ui, state);
  TextInput input(bufferSize);
  input.Attach(std::make_unique<MemorySource>(text));
  ScanRun run;
  std::string line;
  LinePrefilter::PassState passState;
  for (;;) {
    if (filter)
      while (filter->PassOver(input, host, passState)) {
      }
    run.stoppedAt = input.Tell();
    if (host.SkipRequested()) break;
    if (!input.ReadLine(line, text.size() + 1)) break;
    if (!exact.Skips(line.data(), line.size())) run.kept.push_back(run.stoppedAt);
    host.PumpMessages();
  }
  run.pumps = ui.pumps;
  return run;
}

// Lines that nearly start a keyword, keywords in any case, field lines and
// lines that only look like them, boundaries, CR LF and lone CRs, long first
// words (they run past the 64 and 128 characters the masks are made for).
const char* const kPieces[] = {
    "begin 644 a.bin",
    "BEGIN 6",
    "begins now",
    "beginning",
    "be",
    "b",
    "begin",
    "xbtoa Begin",
    "XBTOA5 78",
    "xbto",
    "x-btoa",
    "(This file must be converted with BinHex 4.0)",
    "(this FILE MUST BE CONVERTED",
    "(This",
    "=ybegin line=128 size=1 name=y",
    "=Ybegin ",
    "=y",
    "From x",
    "from x",
    "Fr",
    "--XYZ",
    "-- ",
    "-",
    "-x",
    "Subject: x",
    "subject :x",
    "Subject \t : x",
    "re:",
    ":colon first",
    "word :",
    "no colon here",
    "width=100% a=b",
    "a b: c",
    " lead: x",
    "\tContent-Type: x",
    "\r",
    "",
    "lone\rcr",
    "x\r",
    "\x80\xff:",
    "caf\xc3\xa9: x",
};

std::string RandomText(std::mt19937& gen, std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t pick = gen() % (std::size(kPieces) + 3);
    if (pick < std::size(kPieces)) {
      text += kPieces[pick];
    } else {
      // A first word of 40 to 200 name characters, maybe a field name.
      text += std::string(40 + gen() % 160, static_cast<char>('a' + gen() % 26));
      text += pick == std::size(kPieces) ? ":" : (pick == std::size(kPieces) + 1 ? "  \t :" : " x");
    }
    text += gen() % 4 == 0 ? "\r\n" : "\n";
  }
  if (gen() % 2) text.pop_back();  // a last line without its line end (or with a lone CR)
  return text;
}

// The prefilter passes over exactly the lines the per-line test passes over,
// at every kernel level and buffer size, wherever the ends of the buffer,
// of the 64-character blocks and of the chunks of blocks fall; and it stops
// where skip is pressed.
TEST(LinePrefilter, PassesOverTheLinesTheExactTestPasses) {
  std::mt19937 gen(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 60; ++i) texts.push_back(RandomText(gen, 1 + gen() % 400));
  // Keywords and boundaries at every offset from a block end.
  for (std::size_t shift = 0; shift < 70; ++shift) {
    texts.push_back(std::string(shift, 'w') + "\nbegin 644 z\n" + std::string(130, 'q') +
                    "\n--B\nSubject: x\n");
    texts.push_back(std::string(shift, ' ') + "\n" + std::string(126 - shift % 64, 'n') +
                    ": field\nplain\n");
  }
  for (const std::string& text : texts) {
    const ScanRun want = Scan(text, 1 << 20, nullptr, 0);
    for (KernelLevel level : test::KernelLevels()) {
      const LinePrefilter filter(level);
      for (std::size_t size : {2u, 3u, 63u, 64u, 65u, 129u, 1000u, 4097u, 1u << 20}) {
        const std::string where = "level " + std::to_string(static_cast<int>(level)) + ", buffer " +
                                  std::to_string(size) + ", text " + text.substr(0, 40);
        EXPECT_EQ(Scan(text, size, &filter, 0), want) << where;
        for (long skipAt : {1L, 17L, 150L})
          EXPECT_EQ(Scan(text, size, &filter, skipAt), Scan(text, 1 << 20, nullptr, skipAt))
              << where << ", skip at pump " << skipAt;
      }
    }
  }
}

// The masks kept between calls serve only where the input is at a line
// start they show: moved into the middle of a line, the prefilter takes the
// text from there as a line of its own, as it does at the first call.
TEST(LinePrefilter, TakesAMoveIntoALineAsALineStart) {
  const std::string text = "xx begin 644 a\n" + std::string(200, 'p') + "\n";
  for (KernelLevel level : test::KernelLevels()) {
    const LinePrefilter filter(level);
    test::ScriptedHost ui;
    RunState state;
    ui.Attach(&state);
    CodecHost host(ui, state);
    TextInput input(4096);
    input.Attach(std::make_unique<MemorySource>(text));
    LinePrefilter::PassState pass;
    while (filter.PassOver(input, host, pass)) {
    }
    EXPECT_EQ(input.Tell(), text.size());
    input.Seek(3);
    while (filter.PassOver(input, host, pass)) {
    }
    EXPECT_EQ(input.Tell(), 3u) << "the keyword after the move is kept";
  }
}

}  // namespace
}  // namespace korv
