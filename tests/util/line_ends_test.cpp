// SPDX-License-Identifier: MIT
#include "util/line_ends.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "support/refusing_allocator.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the detection and conversion of line ends at three levels: NeedsConversion on small
// files, ConvertLineEnds on single blocks, and ConvertTextModel on whole files. Converter bundles
// a private directory, a scripted host, a progress recorder and a model, so a new one starts with
// no messages, answers or bar positions from another case. Filename answers must be queued before
// Convert is called, since prompts are answered during the run. Outcomes are read from the
// returned result, Converted(), the logged messages and the files on disk.
class RecordingProgress : public ConvertProgress {
 public:
  void SetProgress(int position, int range) override {
    positions.push_back(position);
    ranges.push_back(range);
  }
  std::vector<int> positions, ranges;
};

struct Converter {
  ScratchDir dir;
  ScriptedHost ui;
  RecordingProgress progress;
  ConvertTextModel model;

  ConvertResult Convert(const std::string& from, const std::string& to) {
    model.SetPaths(from, to);
    // ui is passed twice because ScriptedHost is both the operation UI and the filename prompter;
    // one object then logs messages and prompts alike.
    return model.ConvertFile({ui, ui, &progress});
  }
};

// The first line end alone decides, and a run of CRs counts as lone unless an LF closes it:
// "a\r\rb" needs conversion, "a\r\r\nb\r" does not. With 198 filler bytes the two CRs are bytes
// 199 and 200, so the LF that settles the matter lies just past the first 200-byte read.
TEST(NeedsConversion, OnlyALoneCrAsTheFirstLineEnd) {
  struct Case {
    std::string bytes;
    bool needed;
  } cases[] = {
      {"a\rb\r", true},
      {"a\r", true},
      {"a\r\nb\n", false},
      {"a\nb\r", false},       // LF is read as a line end here
      {"a\r\nb\rc\r", false},  // only the first line end counts
      {"abc", false},
      {"", false},
      {std::string(199, 'x') + "\r\n", false},  // the pair split by the 200-byte read
      {std::string(199, 'x') + "\rx", true},
      {"a\r\r\nb\r", false},  // CR CR LF: the CRs before an LF end the line with it
      {std::string(198, 'x') + "\r\r\n", false},
      {"a\r\rb", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    EXPECT_EQ(NeedsConversion(dir.Write("f", c.bytes)), c.needed) << c.bytes.size();
  }
}

// Unlike in detection, a CR before a CR LF is a line end of its own here. "a\r\r\n\n\rb" holds CR,
// CR LF, LF and CR, so four CR LF pairs come out.
TEST(ConvertFile, EveryLineEndBecomesOneCrLf) {
  // With 2047 filler bytes the next one is byte 2048, the last of a block. A CR there cannot be
  // judged until the following byte is known.
  const std::string k2047(2047, 'x');
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\r\n\n\rb", "a\r\n\r\n\r\n\r\nb"},
      {k2047 + "\r\n" + "y", k2047 + "\r\n" + "y"},  // CR is byte 2048, LF byte 2049
      {k2047 + "\r" + "\r", k2047 + "\r\n\r\n"},     // held-back CR, then a lone one at the end
      {k2047 + "\r" + "y", k2047 + "\r\ny"},
      {"end\r", "end\r\n"},
      {std::string(2048, '\n'),
       []() {
         // Each LF grows to two bytes, so 2048 bytes of input give 4096 of output, the largest
         // growth a block can have.
         std::string s;
         for (int i = 0; i < 2048; ++i) s += "\r\n";
         return s;
       }()},
      {std::string("\0\x80\xff\n", 4), std::string("\0\x80\xff\r\n", 5)},
      {"", ""},
  };
  for (const Case& c : cases) {
    Converter t;
    std::string from = t.dir.Write("in.txt", c.in);
    ASSERT_EQ(t.Convert(from, from + ".out"), ConvertResult::Ok);
    EXPECT_TRUE(t.model.Converted());
    EXPECT_EQ(ReadFile(from + ".out"), c.out) << c.in.size();
    // Conversion writes a copy, so the input must keep its bytes.
    EXPECT_EQ(ReadFile(from), c.in);
    EXPECT_THAT(t.ui.messages, IsEmpty());
  }
}

TEST(ConvertFile, TheBarRunsFromZeroToTheEnd) {
  Converter t;
  std::string from = t.dir.Write("in.txt", std::string(30000, 'a'));
  ASSERT_EQ(t.Convert(from, from + ".out"), ConvertResult::Ok);
  ASSERT_FALSE(t.progress.positions.empty());
  EXPECT_EQ(t.progress.positions.front(), 0);
  // 29 equals 30000 / 1024 rounded down.
  EXPECT_EQ(t.progress.positions.back(), 29);
  EXPECT_TRUE(std::is_sorted(t.progress.positions.begin(), t.progress.positions.end()));
  // The set folds repeated values, so a single 29 means each call passed the same range.
  EXPECT_THAT(std::set<int>(t.progress.ranges.begin(), t.progress.ranges.end()), ElementsAre(29));
}

TEST(ConvertFile, AnExistingOutputAsksForAnotherName) {
  Converter t;
  std::string from = t.dir.Write("news.txt", "a\r");
  t.dir.Write("news.txt.out", "old");
  // This answer gives a free name, so one prompt is enough and the run goes on to write there.
  t.ui.filenameAnswers.push_back({FilenameResult::Ok, t.dir.Path(), "news.pc"});
  ASSERT_EQ(t.Convert(from, from + ".out"), ConvertResult::Ok);
  EXPECT_EQ(t.model.ToPath(), t.dir / "news.pc");
  EXPECT_EQ(ReadFile(t.dir / "news.pc"), "a\r\n");
  // The file that caused the question must keep its contents.
  EXPECT_EQ(ReadFile(t.dir / "news.txt.out"), "old");
  ASSERT_EQ(t.ui.messages.size(), 1u);
  EXPECT_EQ(t.ui.messages[0].text, "Output file already exists!");
  EXPECT_EQ(t.ui.messages[0].caption, "Korvane32");
  ASSERT_EQ(t.ui.filenameRequests.size(), 1u);
  EXPECT_EQ(t.ui.filenameRequests[0].prompt, "Please change the output filename.");
  EXPECT_EQ(t.ui.filenameRequests[0].directory, t.dir.Path());
  EXPECT_EQ(t.ui.filenameRequests[0].name, "news.txt.out");

  // Cancel and Abort in the prompt both close the converter with Cancel.
  for (FilenameResult r : {FilenameResult::Cancel, FilenameResult::Abort}) {
    // The scripted answer also carries the unused name "b", so a Cancel result can come only from
    // the answer's result code.
    Converter c;
    std::string in = c.dir.Write("a", "x\r");
    c.dir.Write("a.out", "");
    c.ui.filenameAnswers.push_back({r, c.dir.Path(), "b"});
    EXPECT_EQ(c.Convert(in, in + ".out"), ConvertResult::Cancel);
    EXPECT_FALSE(c.model.Converted());
  }
}

// The output starts out equal to the input, so the first message says that it exists. The answers
// then name the input itself, a hard link to it and a symbolic link to it; each is refused and
// leads to another prompt. The fourth answer, a different file, is accepted, which makes four
// prompts and four messages.
TEST(ConvertFile, OverwriteReplacesAnotherFileButNeverTheInput) {
  Converter t;
  std::string from = t.dir.Write("in.txt", "a\rb");
  std::string other = t.dir.Write("other", "old contents");
  // Both links have names that differ from the input's but lead to the same file, so comparing
  // path strings would not catch them.
  ASSERT_EQ(::link(from.c_str(), (t.dir / "hard").c_str()), 0);
  std::filesystem::create_symlink(from, t.dir / "soft");
  t.ui.filenameAnswers = {
      {FilenameResult::OkOverwrite, t.dir.Path(), "in.txt"},
      {FilenameResult::OkOverwrite, t.dir.Path(), "hard"},
      {FilenameResult::OkOverwrite, t.dir.Path(), "soft"},
      {FilenameResult::OkOverwrite, t.dir.Path(), "other"},
  };
  ASSERT_EQ(t.Convert(from, from), ConvertResult::Ok);
  EXPECT_EQ(ReadFile(from), "a\rb");
  EXPECT_EQ(ReadFile(other), "a\r\nb");
  std::vector<std::string> texts = t.ui.MessageTexts();
  EXPECT_THAT(texts,
              ElementsAre("Output file already exists!", "Cannot overwrite an input file:\n" + from,
                          "Cannot overwrite an input file:\n" + (t.dir / "hard"),
                          "Cannot overwrite an input file:\n" + (t.dir / "soft")));
  EXPECT_EQ(t.ui.filenameRequests.size(), 4u);
}

// An empty selection or a lack of memory gives StayOpen, an unreadable input gives Ok with nothing
// converted, and an output that cannot be created gives Cancel.
TEST(ConvertFile, FailuresAndTheirResults) {
  {
    Converter t;
    EXPECT_EQ(t.Convert("", "x.out"), ConvertResult::StayOpen);
    EXPECT_THAT(t.ui.MessageTexts(), ElementsAre("No file selected!"));
    EXPECT_EQ(t.ui.messages[0].icon, Icon::Warning);
  }
  {
    ScratchDir dir;
    ScriptedHost ui;
    // The allocator goes in through the model's constructor, so this case builds its parts by hand
    // instead of using Converter.
    RefusingAllocator none = RefusingAllocator::Nothing();
    ConvertTextModel model(none);
    model.SetPaths(dir.Write("a", "x\r"), dir / "a.out");
    EXPECT_EQ(model.ConvertFile({ui, ui, nullptr}), ConvertResult::StayOpen);
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("Cannot allocate enough memory for decoding!\n"
                                               "Closing a few running applications might help."));
  }
  {
    // The input is gone: OK, but nothing was converted.
    Converter t;
    EXPECT_EQ(t.Convert(t.dir / "gone", t.dir / "gone.out"), ConvertResult::Ok);
    EXPECT_FALSE(t.model.Converted());
    EXPECT_THAT(t.ui.MessageTexts(), ElementsAre("Unable to read selected file!"));
    EXPECT_EQ(t.ui.messages[0].caption, "File Error:");
    // A failed read must not leave an empty output behind.
    EXPECT_FALSE(std::filesystem::exists(t.dir / "gone.out"));
  }
  {
    Converter t;
    // The parent folders do not exist and the converter is expected not to make them.
    std::string to = t.dir / "no/such/dir.out";
    EXPECT_EQ(t.Convert(t.dir.Write("a", "x\r"), to), ConvertResult::Cancel);
    EXPECT_THAT(t.ui.MessageTexts(), ElementsAre("Error creating/writing to output file:\n" + to +
                                                 "\nConversion Aborted!"));
    EXPECT_EQ(t.ui.messages[0].icon, Icon::Error);
  }
}

// A true pending flag stands for a CR that ended the previous block. A leading LF joins it as one
// CR LF, another byte makes it a line end of its own, and an empty block still writes it out. The
// last case shows that an LF with no CR pending gives the same output as one with it.
TEST(ConvertLineEnds, ACrHeldBackPairsWithTheNextBlock) {
  char buffer[kConvertOutBuffer];
  struct Case {
    bool pending;
    std::string block, out;
  } cases[] = {
      {true, "\nb", "\r\nb"},
      {true, "b", "\r\nb"},
      {true, "", "\r\n"},
      {false, "\nb", "\r\nb"},
  };
  for (const Case& c : cases) {
    MemoryOutput out;
    EXPECT_TRUE(ConvertLineEnds(out, c.block.data(), c.block.size(), c.pending, buffer));
    EXPECT_EQ(out.bytes, c.out);
  }
}

TEST(ConvertFile, AWriteFailureRemovesThePartialCopy) {
  // A file size limit makes the writes fail part way.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  Converter t;
  // The input is written before the limit drops. Its 20000 LFs would become 40000 bytes, well past
  // the limit of 10000.
  std::string from = t.dir.Write("big.txt", std::string(20000, '\n'));
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old value can be put back without privileges.
  small.rlim_cur = 10000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ConvertResult result = t.Convert(from, from + ".out");
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit and handler apply to the whole process, so both are restored before the checks, and
  // the result is kept in a variable until then.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, ConvertResult::Cancel);
  EXPECT_FALSE(t.model.Converted());
  EXPECT_FALSE(std::filesystem::exists(from + ".out"));
  EXPECT_THAT(t.ui.MessageTexts(), ElementsAre("Error creating/writing to output file:\n" + from +
                                               ".out\nConversion Aborted!"));
}

}  // namespace
}  // namespace korv::test
