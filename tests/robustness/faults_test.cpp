// SPDX-License-Identifier: MIT
// The file system failing under the operations: a full disk, short writes,
// devices, read-only and unsearchable directories, links and FIFOs where an
// output goes, directories and inputs that vanish while a run goes on, and
// read errors. Each must give a clear message naming the file, go on or stop
// as designed, and never change an input or write through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/binhex.h"
#include "codecs/btoa.h"
#include "codecs/fast_decoders.h"
#include "codecs/uuxx.h"
#include "encode/encode_operation.h"
#include "platform/clock.h"
#include "platform/unnamed_file.h"
#include "robust_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCompleted = "Decode Operation Completed!";
constexpr const char* kEnded = "Decode Operation Ended!";

// A report's texts with the run's own directory written as "<dir>/".
std::string Local(const std::string& text, const std::string& dir) {
  return Replaced(text, dir, "<dir>/");
}

std::string IconNumber(Icon icon) { return std::to_string(static_cast<int>(icon)); }

// --- a full disk ---

TEST(DiskFull, DecodeAndEncodeReportTheFileAndKeepTheInputs) {
  ScratchDir dir;
  const std::string big = Bytes(300000);
  const std::string in = dir / "in/";
  const std::string out = dir / "out/";
  fs::create_directories(in);
  fs::create_directories(out);
  WriteFile(in + "a.txt", MimeMessage("a.bin", big));
  WriteFile(in + "b.txt", UuSection("b.bin", "tiny"));

  ChildReport r = RunInChild([&] {
    if (!MountSmallDisk(out, 64 * 1024)) return std::string("SKIP: no private file system");
    std::string report;
    {
      OperationRig rig;
      rig.files = {in + "a.txt", in + "b.txt"};
      rig.options.DefaultDirectory = out;
      const bool failed = rig.Run();
      report += Describe(rig.host.messages) + "failed=" + std::to_string(failed) + "\n";
      report += "left:" + Lines(Entries(out));
    }
    {
      ScriptedHost host;
      Random random(1);
      FixedClock clock{LocalTime{}};
      FileList files{in + "a.txt"};
      OutputList outputs;
      EncodeOptions options;
      options.Files = &files;
      options.Outputs = &outputs;
      options.DefaultDirectory = out;
      EncodeOperation op(options, {host, host, nullptr, random, clock, DefaultAllocator()});
      op.Run();
      report += Describe(host.messages) + "failed=" + std::to_string(op.Failed()) + "\n";
    }
    return Local(report, dir.Path());
  });
  if (r.Skipped()) GTEST_SKIP() << r.text;
  ASSERT_EQ(r.status, 0);
  const std::string e = " | File Error: | " + IconNumber(Icon::Error) + "\n";
  // Nothing cut short stays under its name; on a full disk the part written is
  // removed, so the next section still fits.
  EXPECT_EQ(
      r.text,
      "Error writing output file:\n<dir>/out/a.bin\nThe disk is full.\nNothing was kept." + e +
          "failed=1\n"
          "left:b.bin\n"
          "Error writing output file:\n<dir>/out/a.mme\nThe disk is full.\nNothing was kept." +
          e + "failed=1\n");
  EXPECT_TRUE(HasBytes(in + "a.txt", MimeMessage("a.bin", big)));
  EXPECT_TRUE(HasBytes(in + "b.txt", UuSection("b.bin", "tiny")));
}

// --- short writes: the kernel takes part of a write, then refuses ---

TEST(ShortWrite, FileOutputKeepsWhatWasTakenAndFails) {
  ScratchDir dir;
  ChildReport r = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("SKIP: no file size limit");
    FileOutput out;
    if (out.Open(dir / "o", OpenMode::CreateTruncate) != FileCause::None)
      return std::string("open");
    out.Write(std::string(4096, 'w'));
    const bool flushed = out.Flush();
    out.Write(std::string(10, 'w'));  // a failed output stays failed
    return "flushed=" + std::to_string(flushed) + " failed=" + std::to_string(out.Failed()) +
           " closed=" + std::to_string(out.Close());
  });
  if (r.Skipped()) GTEST_SKIP() << r.text;
  EXPECT_EQ(r.text, "flushed=0 failed=1 closed=0");
  EXPECT_EQ(fs::file_size(dir / "o"), 1000u);
}

// The same through the built program: the message names the file and the
// exit status says that something failed.
TEST(ShortWrite, TerminalReportsItAndExitsWithFailure) {
  const char* korv32 = std::getenv("KORV32");
  if (!korv32 || !*korv32) GTEST_SKIP() << "KORV32 is not set";
  ScratchDir dir;
  WriteFile(dir / "in.txt", MimeMessage("big.bin", Bytes(200000)));
  fs::create_directory(dir / "out");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    std::string spec = dir / "in.txt", target = dir / "out/";
    ::execl(korv32, korv32, "--console", "/D", spec.c_str(), target.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(
      err.find("Error writing output file:\n  " + (dir / "out/big.bin") +
               "\n  The file is too large (file size limit).\n  The part written is kept as:\n  " +
               (dir / "out/big.bin.partial")),
      std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(dir / "out/big.bin"));
  EXPECT_EQ(fs::file_size(dir / "out/big.bin.partial"), 16384u);
}

// --- devices ---

TEST(Devices, NeverWrittenAsOutputs) {
  OperationRig rig;
  rig.AddInput("in.txt", UuSection("full", "1") + UuSection("null", "2"));
  rig.options.DefaultDirectory = "/dev/";
  // "OK + Overwrite" on the device itself: asked again, never written.
  rig.host.filenameAnswers.push_back(Reply(FilenameResult::OkOverwrite, "/dev/", "full"));
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.Prompts(), (std::vector<std::string>{"Invalid filepath!", "Invalid filepath!",
                                                     "Invalid filepath!"}));
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_TRUE(rig.outputs.empty());
  EXPECT_EQ(rig.host.finalStatus, std::string(kEnded) + " No file written, 2 sections skipped");
}

// --- permissions, as an ordinary user (the superuser passes over them) ---

TEST(Permissions, ReadOnlyAndUnsearchableDirectories) {
  ChildReport r = RunInChild([] {
    if (!BecomeUnprivileged()) return std::string("SKIP: cannot drop privileges");
    std::string report;
    for (const char* kind : {"read-only", "unsearchable", "read-only file"}) {
      OperationRig rig;
      const std::string out = rig.dir / "out/";
      fs::create_directory(out);
      rig.AddInput("in.txt", UuSection("a.bin", "1") + UuSection("b.bin", "2"));
      if (std::string(kind) == "read-only file") {
        WriteFile(out + "a.bin", "old");
        ::chmod((out + "a.bin").c_str(), 0444);
      } else {
        ::chmod(out.c_str(), std::string(kind) == "read-only" ? 0555 : 0);
      }
      rig.options.DefaultDirectory = out;
      const bool failed = rig.Run();
      ::chmod(out.c_str(), 0755);
      report += std::string("== ") + kind + " failed=" + std::to_string(failed) + "\n" +
                Describe(rig.host.messages) + Lines(rig.Prompts()) + Lines(Entries(out)) +
                "in.txt intact=" +
                std::to_string(TryReadFile(rig.dir / "in.txt") ==
                               UuSection("a.bin", "1") + UuSection("b.bin", "2")) +
                "\n";
      report = Local(report, rig.dir.Path());
    }
    return report;
  });
  if (r.Skipped()) GTEST_SKIP() << r.text;
  const std::string e = " | File Error: | " + IconNumber(Icon::Error) + "\n";
  EXPECT_EQ(r.text,
            // The names are free but the directory takes no new file.
            "== read-only failed=1\n"
            "Error opening output file:\n<dir>/out/a.bin\nPermission denied." +
                e + "Error opening output file:\n<dir>/out/b.bin\nPermission denied." + e +
                "in.txt intact=1\n"
                // Nothing in it can even be looked at: the user is asked, and
                // told that it is the directory.
                "== unsearchable failed=1\n"
                "Directory access denied!\nDirectory access denied!\n"
                "in.txt intact=1\n"
                // An existing file that may not be written.
                "== read-only file failed=1\n"
                "File already exists and access denied!\n"
                "a.bin\nb.bin\nin.txt intact=1\n");
}

// An input that may not be read says why, decoded and encoded alike.
TEST(Permissions, UnreadableInputNamesTheCause) {
  ChildReport r = RunInChild([] {
    if (!BecomeUnprivileged()) return std::string("SKIP: cannot drop privileges");
    OperationRig rig;
    const std::string in = rig.AddInput("in.txt", UuSection("a.bin", "1"));
    ::chmod(in.c_str(), 0);
    const bool failed = rig.Run();
    std::string report = "failed=" + std::to_string(failed) + "\n" + Describe(rig.host.messages);
    ScriptedHost host;
    Random random(1);
    FixedClock clock{LocalTime{}};
    OutputList outputs;
    EncodeOptions options;
    options.Files = &rig.files;
    options.Outputs = &outputs;
    EncodeOperation op(options, {host, host, nullptr, random, clock, DefaultAllocator()});
    op.Run();
    report += Describe(host.messages);
    return Local(report, rig.dir.Path());
  });
  if (r.Skipped()) GTEST_SKIP() << r.text;
  const std::string e = " | File Error: | " + IconNumber(Icon::Error) + "\n";
  EXPECT_EQ(r.text, "failed=1\nError opening: <dir>/in.txt\nPermission denied." + e +
                        "Error opening input file:\n<dir>/in.txt\nPermission denied." + e);
}

// --- links, FIFOs and directories where an output goes ---

struct PlantCase {
  const char* label;
  void (*plant)(const std::string& out, const std::string& outside);
  std::vector<std::string> prompts;
};

void DanglingLink(const std::string& out, const std::string& outside) {
  fs::create_symlink(outside + "victim", out + "a.bin");
}
void LinkToAFile(const std::string& out, const std::string& outside) {
  WriteFile(outside + "victim", "precious");
  fs::create_symlink(outside + "victim", out + "a.bin");
}
void Fifo(const std::string& out, const std::string&) { ::mkfifo((out + "a.bin").c_str(), 0600); }
void Directory(const std::string& out, const std::string&) { fs::create_directory(out + "a.bin"); }

class Planted : public ::testing::TestWithParam<PlantCase> {};

// Whatever stands at the output's name is reported, and neither "&OK" nor
// "OK + Overwrite" with the same name gets past it.
TEST_P(Planted, AskedAboutAndLeftAlone) {
  const PlantCase& c = GetParam();
  HangGuard guard(c.label, std::chrono::seconds(60));
  OperationRig rig;
  const std::string out = rig.dir / "out/";
  const std::string outside = rig.dir / "outside/";
  fs::create_directories(out);
  fs::create_directories(outside);
  c.plant(out, outside);
  const auto before = Entries(rig.dir.Path());
  rig.AddInput("in.txt", UuSection("a.bin", "1"));
  rig.options.DefaultDirectory = out;
  rig.host.filenameAnswers = {Reply(FilenameResult::Ok, out, "a.bin"),
                              Reply(FilenameResult::OkOverwrite, out, "a.bin")};
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.Prompts(), c.prompts);
  auto after = Entries(rig.dir.Path());
  after.erase(std::find(after.begin(), after.end(), "in.txt"));
  EXPECT_EQ(after, before);
  if (fs::exists(outside + "victim")) {
    EXPECT_TRUE(HasBytes(outside + "victim", "precious"));
  }
  EXPECT_TRUE(rig.outputs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Planted,
    ::testing::Values(
        PlantCase{"DanglingLink", DanglingLink, std::vector<std::string>(3, kLinkNotFollowed)},
        PlantCase{"LinkToAFile", LinkToAFile, std::vector<std::string>(3, kLinkNotFollowed)},
        PlantCase{"Fifo", Fifo, std::vector<std::string>(3, "Invalid filepath!")},
        PlantCase{"Directory", Directory, std::vector<std::string>(3, "Invalid filepath!")}),
    [](const auto& info) { return std::string(info.param.label); });

// A join target swapped for a link while the join is confirmed: the part is
// not appended through it.
class SwapTargetForLink : public ScriptedHost {
 public:
  explicit SwapTargetForLink(std::string victim) : victim_(std::move(victim)) {}
  Answer ShowMessage(const Message& m) override {
    if (m.text.starts_with("Join sections:\n")) {
      // The file the set is joined in until it is whole.
      std::string path = m.text.substr(15, m.text.find('\n', 15) - 15) + ".partial";
      fs::remove(path);
      fs::create_symlink(victim_, path);
    }
    return ScriptedHost::ShowMessage(m);
  }

 private:
  std::string victim_;
};

TEST(Planted, JoinTargetSwappedForALink) {
  OperationRig rig;
  const std::string victim = rig.dir / "victim";
  WriteFile(victim, "precious");
  SwapTargetForLink ui(victim);
  rig.ui = &ui;
  rig.options.ConfirmJoin = true;
  auto parts = PartialMessage("swap", "j.bin", Bytes(57 * 6), 2);
  rig.AddInput("p1.txt", parts[0]);
  rig.AddInput("p2.txt", parts[1]);
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[1].text, "Error opening output file:\n" + (rig.dir / "j.bin.partial") +
                                     "\nThe name is a symbolic link, which is not followed.");
  // The set stays incomplete, and is said to be; the link is not said to
  // keep it, and never gets the set's name.
  EXPECT_EQ(ui.messages[2].text, "Missing part 2 of 2 of " + (rig.dir / "j.bin"));
  EXPECT_TRUE(HasBytes(victim, "precious"));
  EXPECT_TRUE(fs::is_symlink(rig.dir / "j.bin.partial"));
  EXPECT_FALSE(fs::exists(rig.dir / "j.bin"));
}

// --- things that vanish while the run goes on ---

// Removes a directory when the scan for the second section starts.
class RemoveOnSecondScan : public ScriptedHost {
 public:
  explicit RemoveOnSecondScan(std::string dir) : dir_(std::move(dir)) {}
  void SetStatus(std::string_view text) override {
    if (text.starts_with("Scanning File Header: ") && ++scans_ == 2) fs::remove_all(dir_);
    ScriptedHost::SetStatus(text);
  }

 private:
  std::string dir_;
  int scans_ = 0;
};

TEST(Vanishing, OutputDirectoryRemovedBetweenSections) {
  OperationRig rig;
  const std::string out = rig.dir / "out/";
  fs::create_directory(out);
  RemoveOnSecondScan ui(out);
  rig.ui = &ui;
  rig.AddInput("in.txt", UuSection("a.bin", "1") + UuSection("b.bin", "2"));
  rig.options.DefaultDirectory = out;
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"Invalid filepath!"});
  EXPECT_FALSE(fs::exists(out));  // not made again
  EXPECT_EQ(Entries(rig.dir.Path()), std::vector<std::string>{"in.txt"});
  EXPECT_EQ(ui.finalStatus, std::string(kEnded) + " 1 file written, 1 section skipped");
}

// Renames `dir` away (to "<dir>.old") and puts a link to `target` in its
// place when the `nth` status line starting with `lead` is shown.
class SwapForLink : public ScriptedHost {
 public:
  SwapForLink(std::string dir, std::string target, std::string lead, int nth)
      : dir_(std::move(dir)), target_(std::move(target)), lead_(std::move(lead)), nth_(nth) {}
  void SetStatus(std::string_view text) override {
    if (text.starts_with(lead_) && ++seen_ == nth_) {
      const std::string plain = dir_.substr(0, dir_.size() - 1);
      fs::rename(plain, plain + ".old");
      fs::create_directory_symlink(target_, plain);
    }
    ScriptedHost::SetStatus(text);
  }

 private:
  std::string dir_, target_, lead_;
  int nth_;
  int seen_ = 0;
};

struct SwapCase {
  const char* label;
  bool defaultDirectory;  // else the outputs go beside the input
  const char* lead;       // the status line the swap comes with
  int nth;
  std::vector<std::string> (*inputs)();
  const char* report;  // what the user is told, <dir>/ for the run's directory
  const char* kept;    // what the moved directory holds afterwards
};

std::vector<std::string> TwoSections() {
  return {UuSection("a.bin", "1") + UuSection("b.bin", "2")};
}
std::vector<std::string> TwoParts() { return PartialMessage("swap", "j.bin", Bytes(57 * 40), 2); }

const SwapCase kSwaps[] = {
    {"BetweenSections", true, "Scanning File Header: ", 2, TwoSections,
     "prompt: Directory was moved or replaced!\n", "a.bin\n"},
    {"BesideTheInput", false, "Scanning File Header: ", 2, TwoSections,
     "prompt: Directory was moved or replaced!\n", "a.bin\nin0.txt\n"},
    {"WhileDecoding", true, "Decoding: ", 2, TwoSections,
     "Error writing output file:\n<dir>/d/b.bin\n"
     "The directory was moved or replaced while the run went on.\n"
     "The part written is kept as:\n<dir>/d.old/b.bin.partial | File Error: | 1\n",
     "a.bin\nb.bin.partial\n"},
    {"BeforeAJoinedPart", true, "Scanning File Header: ", 2, TwoParts,
     "prompt: Directory was moved or replaced!\n"
     "Missing part 2 of 2 of <dir>/d/j.bin | Korvane32 | 2\n",
     "j.bin.partial\n"},
};

class PathRace : public ::testing::TestWithParam<SwapCase> {};

// The directory outputs go into is renamed and a link to another directory
// put in its place while the run goes on: no file ever appears in the link's
// target, the user is told, and the run fails.
TEST_P(PathRace, NoFileAppearsInTheLinksTarget) {
  const SwapCase& c = GetParam();
  OperationRig rig;
  const std::string d = rig.dir / "d/";
  const std::string target = rig.dir / "target/";
  fs::create_directories(d);
  fs::create_directories(target);
  SwapForLink ui(d, target, c.lead, c.nth);
  rig.ui = &ui;
  const std::vector<std::string> inputs = c.inputs();
  const std::string in = c.defaultDirectory ? rig.dir / "in/" : d;
  fs::create_directories(in);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    rig.files.push_back(in + "in" + std::to_string(i) + ".txt");
    WriteFile(rig.files.back(), inputs[i]);
  }
  if (c.defaultDirectory) rig.options.DefaultDirectory = d;
  EXPECT_TRUE(rig.Run());
  std::string told;
  for (const std::string& p : rig.Prompts()) told += "prompt: " + p + "\n";
  told += Describe(ui.messages);
  EXPECT_EQ(Local(told, rig.dir.Path()), c.report);
  EXPECT_TRUE(Entries(target).empty()) << Lines(Entries(target));
  // What was written before the swap stays in the directory it was written
  // to, now under its new name.
  EXPECT_EQ(Lines(Entries(rig.dir / "d.old")), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Swaps, PathRace, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.label); });

// Makes a file at `path` when the decoding of a section starts: another
// program takes the name between the probe and the commit.
class TakeNameWhileDecoding : public ScriptedHost {
 public:
  explicit TakeNameWhileDecoding(std::string path) : path_(std::move(path)) {}
  void SetStatus(std::string_view text) override {
    if (text.starts_with("Decoding: ") && !fs::exists(path_)) WriteFile(path_, "theirs");
    ScriptedHost::SetStatus(text);
  }

 private:
  std::string path_;
};

// The commit finds the name taken: the conflict prompt is asked as for any
// taken name, the other file is left alone and the section lands under the
// name given; with nobody to answer it is passed over, and nothing is left
// behind. Unnamed staging and the fallback to a temporary name alike.
TEST(Vanishing, NameTakenWhileDecodingIsAskedAbout) {
  for (const int refusal : {0, EOPNOTSUPP}) {
    SCOPED_TRACE(refusal);
    SimulateUnnamedFileRefusal(refusal);
    for (const bool answered : {true, false}) {
      OperationRig rig;
      const std::string out = rig.dir / "out/";
      fs::create_directory(out);
      TakeNameWhileDecoding ui(out + "a.bin");
      rig.ui = &ui;
      rig.AddInput("in.txt", UuSection("a.bin", "ours"));
      rig.options.DefaultDirectory = out;
      if (answered) rig.host.filenameAnswers.push_back(Reply(FilenameResult::Ok, out, "b.bin"));
      EXPECT_EQ(rig.Run(), !answered);
      EXPECT_EQ(rig.Prompts(), std::vector<std::string>{"File already exists!"});
      EXPECT_EQ(ReadFile(out + "a.bin"), "theirs");
      if (answered) {
        EXPECT_EQ(Entries(out), (std::vector<std::string>{"a.bin", "b.bin"}));
        EXPECT_EQ(ReadFile(out + "b.bin"), "ours");
        EXPECT_EQ(rig.outputs, FileList{out + "b.bin"});
      } else {
        EXPECT_EQ(Entries(out), std::vector<std::string>{"a.bin"});
      }
      EXPECT_EQ(ui.finalStatus, answered
                                    ? std::string(kCompleted) + " 1 file written"
                                    : std::string(kEnded) + " No file written, 1 section skipped");
    }
  }
  SimulateUnnamedFileRefusal(0);
}

TEST(Vanishing, ListedFileGoneBeforeItsTurn) {
  OperationRig rig;
  auto parts = PartialMessage("gone", "g.bin", Bytes(57 * 4), 2);
  const std::string second = rig.AddInput("p2.txt", parts[1]);
  const std::string first = rig.AddInput("p1.txt", parts[0]);
  // Deleted while the first listed file is scanned, before the search for
  // part 1 opens it.
  rig.host.onPump = [&](ScriptedHost&) { fs::remove(first); };
  EXPECT_TRUE(rig.Run());
  EXPECT_EQ(rig.host.MessageTexts(),
            (std::vector<std::string>{"Error opening: " + first + "\nThe file does not exist.",
                                      "Missing part 1 of 2 of message \"gone\""}));
  EXPECT_TRUE(rig.outputs.empty());
  EXPECT_TRUE(HasBytes(second, parts[1]));
  EXPECT_EQ(rig.host.finalStatus, std::string(kEnded) + " No file written, 1 incomplete, 1 failed");
}

// --- read errors ---

using Decoder = void (*)(TextInput&, Output&, CodecHost&);

struct ReadErrorCase {
  const char* label;
  std::string (*text)();
  Decoder decode;
};

const DecodeTables& Tables() {
  static const DecodeTables t = [] {
    DecodeTables d;
    BuildDecodeTables(d);
    return d;
  }();
  return t;
}

std::string Body(const std::string& section) { return section.substr(section.find('\n') + 1); }
std::string MimeBody() { return Join(Base64Lines(Bytes(40000))) + "\r\n"; }
std::string UuBody() { return Body(UuSection("x", Bytes(40000))); }
template <typename Encode>
std::string Encoded(Encode encode) {
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(Bytes(40000)));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost h(host, state);
  encode(in, out, h);
  return Body(out.bytes);
}
std::string BtoaBody() {
  return Encoded([](BinaryInput& i, Output& o, CodecHost& h) { EncodeBtoa(i, o, "x", h); });
}
std::string BinHexBody() {
  return Encoded([](BinaryInput& i, Output& o, CodecHost& h) { EncodeBinHex(i, o, "x", h); });
}

class ReadError : public ::testing::TestWithParam<ReadErrorCase> {};

// A read error ends a decoder like the end of the input: it returns at once
// with what it decoded before, and the error stays on the input for the
// caller to see.
TEST_P(ReadError, DecoderStopsWithWhatItHadAndTheCauseKept) {
  const ReadErrorCase& c = GetParam();
  HangGuard guard(c.label, std::chrono::seconds(60));
  const std::string text = c.text();
  auto run = [&](std::unique_ptr<ByteSource> source, Output& out) {
    ScriptedHost host;
    RunState state;
    host.Attach(&state);
    CodecHost h(host, state);
    TextInput in(64);
    in.Attach(std::move(source));
    c.decode(in, out, h);
    return in.ErrorCause();
  };
  MemoryOutput whole;
  ASSERT_EQ(run(std::make_unique<MemorySource>(text), whole), FileCause::None);
  for (uint64_t failAt : {uint64_t{0}, uint64_t{1}, text.size() / 3, text.size() / 2}) {
    SCOPED_TRACE("fails at " + std::to_string(failAt));
    MemoryOutput part;
    EXPECT_EQ(run(std::make_unique<FailingSource>(text, failAt), part), FileCause::HardIO);
    EXPECT_LT(part.bytes.size(), whole.bytes.size());
    // The line cut short by the error may decode to bytes of its own.
    const std::size_t sure = part.bytes.size() > 64 ? part.bytes.size() - 64 : 0;
    EXPECT_TRUE(whole.bytes.compare(0, sure, part.bytes, 0, sure) == 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Decoders, ReadError,
                         ::testing::Values(ReadErrorCase{"Base64", MimeBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeBase64(i, o, Tables().base64, h);
                                                         }},
                                           ReadErrorCase{"Base64Fast", MimeBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeBase64Fast(i, o, Tables().base64,
                                                                            h);
                                                         }},
                                           ReadErrorCase{"Uu", UuBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeUuXx(i, o, Tables().uu, h);
                                                         }},
                                           ReadErrorCase{"UuFast", UuBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeUuXxFast(i, o, Tables().uu, h);
                                                         }},
                                           ReadErrorCase{"Btoa", BtoaBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeBtoa(i, o, false, h);
                                                         }},
                                           ReadErrorCase{"BinHex", BinHexBody,
                                                         [](TextInput& i, Output& o, CodecHost& h) {
                                                           DecodeBinHex(i, o, Tables().binhex, h);
                                                         }}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that cannot be read is reported as such, not as one that holds no
// header. Reading this file fails at its first byte.
TEST(ReadError, OperationReportsAnUnreadableInput) {
  OperationRig rig;
  rig.files.push_back("/proc/self/mem");
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_EQ(rig.host.messages[0].text,
            "Error reading input file:\n/proc/self/mem\nInput/output error.");
  EXPECT_EQ(rig.host.messages[0].caption, "File Error:");
}

}  // namespace
}  // namespace korv::test
