// SPDX-License-Identifier: MIT
// The join ledger fed the facts of sections, with no files: what each set
// lacks, what the report at the end says and counts, and the checks of a
// whole set's digest against bytes handed to it.
#include "decode/join_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

// One target of a table case: its parts by what became of them.
struct TargetFacts {
  std::string id;
  // Zero stands for a total not known yet: in NoTotalYet the report can then name only the last
  // part as missing and say how many came in.
  uint32_t total = 0;
  std::vector<uint32_t> joined;
  // A number may stand in both joined and passed, which is how a row tells of a second copy:
  // joined {1, 2} with passed {2} leaves the set complete and counts one skipped part. The same
  // number in passed alone leaves a gap and makes the set incomplete.
  std::vector<uint32_t> passed = {};
  std::vector<uint32_t> setAside = {};
  std::string staged = {};
};

// A part that was met with no set to join it to. Number 0 means that it carried no part number.
struct OrphanFacts {
  std::string id;
  uint32_t number = 0;
  uint32_t total = 0;
};

// The two counts differ in kind: incomplete counts sets, skipped counts parts. MetButNotJoined
// expects three lines but one incomplete set, while the two orphans in OrphanOfAKnownSet give two
// skipped parts beside one incomplete set.
struct ReportCase {
  const char* label;
  std::vector<TargetFacts> targets;
  std::vector<OrphanFacts> orphans;
  std::vector<std::string> lines;
  uint64_t incomplete = 0;
  uint64_t skipped = 0;
};

// Fills the ledger's own containers directly instead of going through its Note methods, so a row
// can state any mix of facts and the report alone is under test.
void Feed(JoinLedger& ledger, const ReportCase& c) {
  ledger.Start(0);
  for (const TargetFacts& t : c.targets) {
    // The path is built from the id, so "a" becomes /out/a.bin, the name the expected lines must
    // use.
    SectionEntry e{t.id, t.total, 0, "/out/" + t.id + ".bin", CodeFormat::MIME};
    for (uint32_t n : t.joined) e.Joined.Add(n);
    for (uint32_t n : t.passed) e.Passed.Add(n);
    for (uint32_t n : t.setAside) e.SetAside.Add(n);
    e.StagedPath = t.staged;
    ledger.targets.push_back(std::move(e));
  }
  uint64_t offset = 0;
  for (const OrphanFacts& o : c.orphans) {
    // Orphans are keyed by id and number together, so parts 2 and 3 of "m" are two entries; a
    // repeated pair would add a second source to the same entry.
    OrphanPart& part = ledger.orphans[{o.id, o.number}];
    part.total = o.total;
    // The added-up value is what gets stored: the first orphan lies at 100, the second at 200, so
    // no two share a place.
    part.sources.emplace_back("in.mbox", offset += 100);
  }
}

class ReportCases : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCases, LinesAndCounts) {
  const ReportCase& c = GetParam();
  JoinLedger ledger;
  Feed(ledger, c);
  // The callback answers whether a staged file still exists. Saying yes for every path lets
  // KeptFileIsNamed expect its line without a file on disk.
  const IncompleteReport r = ledger.Report([](const std::string&) { return true; });
  EXPECT_EQ(r.lines, c.lines);
  EXPECT_EQ(r.more, 0u);
  EXPECT_EQ(r.incomplete, c.incomplete);
  EXPECT_EQ(r.skipped, c.skipped);
}

// The label becomes part of the test's name, so it must be unique among the rows and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    JoinLedger, ReportCases,
    ::testing::Values(
        ReportCase{"WholeSetSaysNothing", {{"a", 3, {2, 1, 3}}}, {}, {}, 0, 0},
        ReportCase{
            "MissingPart", {{"a", 3, {1, 3}}}, {}, {"Missing part 2 of 3 of /out/a.bin"}, 1, 0},
        // Met but passed over, or left for a search that never came back.
        ReportCase{
            "MetButNotJoined",
            {{"a", 4, {1}, {2}, {3}}},
            {},
            {"Part 2 of 4 of /out/a.bin was not joined", "Part 3 of 4 of /out/a.bin was not joined",
             "Missing part 4 of 4 of /out/a.bin"},
            1,
            0},
        ReportCase{"SecondCopyIsSkippedNotIncomplete",
                   {{"a", 2, {1, 2}, {2}}},
                   {},
                   {"Part 2 of 2 of /out/a.bin was met a second time: not joined again"},
                   0,
                   1},
        ReportCase{"AboveTheTotal",
                   {{"a", 2, {1, 2}, {7}}},
                   {},
                   {"Part 7 of 2 of /out/a.bin is numbered above the total: not joined"},
                   0,
                   1},
        ReportCase{"NoTotalYet",
                   {{"a", 0, {1, 2}}},
                   {},
                   {"Missing the last part of /out/a.bin (parts received: 2)"},
                   1,
                   0},
        ReportCase{"KeptFileIsNamed",
                   {{"a", 2, {1}, {}, {}, "/out/a.bin.partial"}},
                   {},
                   {"What was joined of /out/a.bin is kept as /out/a.bin.partial",
                    "Missing part 2 of 2 of /out/a.bin"},
                   1,
                   0},
        ReportCase{"NoFirstPartAnywhere",
                   {},
                   {{"m", 2, 3}, {"m", 3, 3}},
                   {"Missing part 1 of 3 of message \"m\""},
                   1,
                   0},
        ReportCase{"OrphanOfAKnownSet",
                   {{"m", 3, {1, 2}}},
                   {{"m", 2, 3}, {"m", 3, 3}},
                   {"Missing part 3 of 3 of /out/m.bin",
                    "Part 2 of 3 of message \"m\" was met a second time: not joined again",
                    "Part 3 of 3 of message \"m\" was not joined (no part 1 before it)"},
                   1,
                   2},
        ReportCase{"NoPartNumber",
                   {},
                   {{"z", 0, 2}},
                   {"Part 0 of 2 of message \"z\" has no part number: not joined"},
                   0,
                   1}),
    [](const auto& info) { return std::string(info.param.label); });

// With only part 1 of 1000 joined, 999 lines are due: parts 2 to 21 are shown and the other 979
// are only counted. It is still one incomplete set.
TEST(JoinLedger, LongReportShowsTheFirstLinesAndCountsTheRest) {
  JoinLedger ledger;
  SectionEntry e{"big", 1000, 0, "/out/big.bin", CodeFormat::MIME};
  e.Joined.Add(1);
  ledger.targets.push_back(std::move(e));
  const IncompleteReport r = ledger.Report([](const std::string&) { return true; });
  // Must be an ASSERT, since front() below is undefined on an empty vector.
  ASSERT_EQ(r.lines.size(), 20u);
  EXPECT_EQ(r.lines.front(), "Missing part 2 of 1000 of /out/big.bin");
  EXPECT_EQ(r.more, 999u - 20u);
  EXPECT_EQ(r.incomplete, 1u);
}

// The facts are those of KeptFileIsNamed, but the callback now says that the file is gone: the
// "kept as" line drops out and the missing part is still told.
TEST(JoinLedger, StagedFileGoneIsNotNamed) {
  JoinLedger ledger;
  Feed(ledger, {"", {{"a", 2, {1}, {}, {}, "/out/a.bin.partial"}}, {}, {}, 0, 0});
  const IncompleteReport r = ledger.Report([](const std::string&) { return false; });
  EXPECT_EQ(r.lines, std::vector<std::string>{"Missing part 2 of 2 of /out/a.bin"});
}

// The size is fixed at 300 and both ends of the range are inclusive and count from 1, so 1-100,
// 101-200 and 201-300 fill the file exactly.
YencPlace Part(uint32_t part, uint32_t total, uint64_t begin, uint64_t end) {
  return {part, total, 300, true, begin, end};
}

// NoteYencPart returns null until a set is whole, then the set itself. The parts come in the order
// 1, 3, 2, so the last call has seen every number and still gives null because part 3 was cut.
TEST(JoinLedger, YencSetIsWholeOnceEveryPartIsIn) {
  JoinLedger ledger;
  const YencPartFacts fine;
  EXPECT_EQ(ledger.NoteYencPart("y.bin", Part(1, 3, 1, 100), "/out/y.bin", true,
                                "/out/y.bin.partial", false, fine),
            nullptr);
  // A part cut off before its =yend line leaves its bytes missing.
  YencPartFacts cut;
  cut.endedInsideData = true;
  EXPECT_EQ(ledger.NoteYencPart("y.bin", Part(3, 3, 201, 300), "/out/y.bin", false, "", false, cut),
            nullptr);
  EXPECT_EQ(
      ledger.NoteYencPart("y.bin", Part(2, 3, 101, 200), "/out/y.bin", false, "", false, fine),
      nullptr);
  const IncompleteReport r = ledger.Report([](const std::string&) { return false; });
  EXPECT_EQ(r.lines, std::vector<std::string>{"Missing part 3 of 3 of /out/y.bin"});
  EXPECT_EQ(r.incomplete, 1u);

  // Damage, unlike a cut, does not keep a set open: 1-150 and 151-300 fill the 300 bytes, the set
  // is returned as done, and the flag from part 1 stays on it.
  YencPartFacts damaged;
  damaged.damaged = true;
  ledger.NoteYencPart("z.bin", Part(1, 2, 1, 150), "/out/z.bin", true, "/out/z.bin.partial", false,
                      damaged);
  YencSet* whole =
      ledger.NoteYencPart("z.bin", Part(2, 2, 151, 300), "/out/z.bin", false, "", false, fine);
  // Stops the test here on null, because the lines below dereference the pointer.
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->done);
  EXPECT_TRUE(whole->damaged);
  // Only part 1 brought a staged path; the empty one passed with part 2 must not replace it.
  EXPECT_EQ(whole->stagedPath, "/out/z.bin.partial");
}

// What --list records and what the decode reports come from one ledger: a
// listed set tells the same parts missing as the report at the end.
TEST(JoinLedger, ListedPartsTellWhatTheReportSays) {
  JoinLedger ledger;
  // Part 3 is listed before part 1 and then again. The total of 3 must survive the 0 that comes
  // with part 1, and the second copy must neither change the path nor fill the gap at part 2.
  ledger.NoteListedPart("id@x", 3, 3, "", CodeFormat::MIME);
  ledger.NoteListedPart("id@x", 1, 0, "/out/l.bin", CodeFormat::UU);
  const SectionEntry& e = ledger.NoteListedPart("id@x", 3, 3, "/out/other.bin", CodeFormat::MIME);
  EXPECT_EQ(e.Format, CodeFormat::UU);  // the first part's
  EXPECT_EQ(e.OutputPath, "/out/l.bin");
  EXPECT_EQ(e.Total, 3u);
  EXPECT_FALSE(IsComplete(e));
  const IncompleteReport r = ledger.Report([](const std::string&) { return true; });
  EXPECT_EQ(r.lines, std::vector<std::string>{"Missing part 2 of 3 of /out/l.bin"});

  // yEnc parts with no total: the bytes tell.
  const YencPlace first{1, 0, 300, true, 1, 150};
  // The first range covers 150 of the 300 bytes, so the set is not whole; this one adds 151-300
  // and completes it.
  const YencPlace second{2, 0, 300, true, 151, 300};
  ledger.NoteListedYenc("yEnc 300 y", "y", first, true, CodeFormat::Yenc);
  EXPECT_FALSE(ledger.ListedYencWhole("yEnc 300 y"));
  ledger.NoteListedYenc("yEnc 300 y", "y", second, true, CodeFormat::Yenc);
  EXPECT_TRUE(ledger.ListedYencWhole("yEnc 300 y"));
}

// "hello\n" and the Base64 of its MD5 digest.
constexpr const char* kHelloMd5 = "sZRqySSS0jR8YjW00mERhA==";

TEST(JoinLedger, DigestChecks) {
  auto bytes = [](std::string text, bool readable = true) {
    // The text is captured by value because the reader outlives this call: it is kept in the table
    // below. The path argument is ignored.
    return [text, readable](const std::string&,
                            const std::function<void(const char*, std::size_t)>& take) {
      if (readable) take(text.data(), text.size());
      return readable;
    };
  };
  // A true result means only that no difference was shown, so a missing digest, an unusable one
  // and an unreadable file all give true.
  struct Case {
    std::string md5;
    ReadBackFn read;
    bool fits;
  };
  // The last digest decodes to 12 bytes, where MD5 has 16, so there is nothing to compare the
  // content with.
  const Case cases[] = {
      {kHelloMd5, bytes("hello\n"), true},    {kHelloMd5, bytes("hellO\n"), false},
      {kHelloMd5, bytes("", false), true},     // unreadable: not said to differ
      {"", bytes("anything"), true},           // no digest given
      {"bm90IGEgZGlnZXN0", bytes("x"), true},  // Base64, but no 16-byte digest
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinLedger::ContentMd5Fits("/out/f", c.md5, c.read), c.fits) << c.md5;

  YencSet set;
  set.stagedPath = "/out/y.bin.partial";
  EXPECT_TRUE(JoinLedger::JoinedCrcFits(set, bytes("hello\n")));  // no CRC given
  // The flag, not the value, decides whether a CRC is compared, so it has to be set along with the
  // number.
  set.hasCrc32 = true;
  set.crc32 = 0x363a3020;  // CRC-32 of "hello\n"
  EXPECT_TRUE(JoinLedger::JoinedCrcFits(set, bytes("hello\n")));
  // Leaving out the final newline is enough to change the CRC.
  EXPECT_FALSE(JoinLedger::JoinedCrcFits(set, bytes("hello")));
}

}  // namespace
}  // namespace korv
