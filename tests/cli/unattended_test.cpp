// SPDX-License-Identifier: MIT
// Runs with nobody to answer (stdin not a terminal), as scripts, cron jobs
// and mail filters run the terminal front end: nothing may be lost,
// overwritten or passed off as finished. Each case runs the built program.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "run_korv.h"
#include "support/random_bytes.h"
#include "support/tmpdir_override.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A UU section written by hand, as any mailer writes it.
std::string UuSection(const std::string& name, const std::string& data) {
  std::string text = "begin 644 " + name + "\n";
  auto enc = [](unsigned v) { return static_cast<char>(v ? (v & 0x3F) + 0x20 : '`'); };
  for (std::size_t at = 0; at < data.size(); at += 45) {
    std::string line(1, enc(static_cast<unsigned>(std::min<std::size_t>(45, data.size() - at))));
    for (std::size_t i = at; i < std::min(at + 45, data.size()); i += 3) {
      unsigned char b[3] = {0, 0, 0};
      for (std::size_t k = 0; k < 3 && i + k < data.size(); ++k)
        b[k] = static_cast<unsigned char>(data[i + k]);
      line += enc(b[0] >> 2);
      line += enc(((b[0] << 4) | (b[1] >> 4)) & 0x3F);
      line += enc(((b[1] << 2) | (b[2] >> 6)) & 0x3F);
      line += enc(b[2] & 0x3F);
    }
    text += line + "\n";
  }
  return text + "`\nend\n";
}

// A message/partial part written by hand around `body`.
std::string Partial(const std::string& id, int number, int total, const std::string& body) {
  return "MIME-Version: 1.0\nContent-Type: message/partial; number=" + std::to_string(number) +
         "; total=" + std::to_string(total) + "; id=\"" + id + "\"\n\n" + body;
}

// A Base64 attachment in the enclosed message of a part 1.
std::string FirstPartBody(const std::string& name, const std::string& base64) {
  return "MIME-Version: 1.0\nContent-Type: application/octet-stream; name=\"" + name +
         "\"\nContent-Transfer-Encoding: base64\n\n" + base64;
}

std::string Base64(const std::string& data) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out, line;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
    line += k[(v >> 18) & 63];
    line += k[(v >> 12) & 63];
    line += i + 1 < data.size() ? k[(v >> 6) & 63] : '=';
    line += i + 2 < data.size() ? k[v & 63] : '=';
    if (line.size() == 76) {
      out += line + "\n";
      line.clear();
    }
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

class Unattended : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    fs::create_directories(in);
    fs::create_directories(out);
  }
  // mpack's parts of 20,000 random bytes in in/, 5,000 bytes a part: the
  // path of the file they carry.
  std::string MpackParts(uint32_t seed) {
    std::string src = dir.Write("src/data.bin", RandomBytes(20000, seed));
    EXPECT_EQ(
        std::system(
            ("cd " + Quoted(in) + " && mpack -s subj -m 5000 -o part " + Quoted(src)).c_str()),
        0);
    return src;
  }
  ScratchDir dir;
  std::string in = dir / "in", out = dir / "out";
};

// Sections that share a name each get the next free one, however many.
TEST_F(Unattended, SameNameSectionsAllGetFreeNames) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixture";
  std::string cmd = "python3 " KORV_TEST_DATA "/cli/make_eml.py " + Quoted(in + "/m.eml");
  for (int i = 0; i < 8; ++i)
    cmd += " " + Quoted(dir.Write("src/" + std::to_string(i), "image " + std::to_string(i)) +
                        "=image.jpg");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string many;
  for (int i = 0; i < 300; ++i) many += UuSection("x.bin", "x " + std::to_string(i));
  dir.Write("in/many.uue", many);

  RunResult r = RunKorv({"/D", in + "/m.eml", in + "/many.uue", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("skipped")));
  EXPECT_EQ(ReadFile(out + "/image.jpg"), "image 0");
  for (int i = 1; i < 8; ++i)
    EXPECT_EQ(ReadFile(out + "/image (" + std::to_string(i) + ").jpg"),
              "image " + std::to_string(i));
  EXPECT_EQ(ReadFile(out + "/x.bin"), "x 0");
  EXPECT_EQ(ReadFile(out + "/x (299).bin"), "x 299");
  EXPECT_EQ(Names(out).size(), 308u);
}

// The free names given in one run, whatever came before: each section gets
// the lowest number not given before in this run and not on disk, and the
// files already there are left alone. Many sections of one name take about
// as long as as many names (bench/scale_sets.sh); this table checks the names.
TEST_F(Unattended, FreeNamesOverManySectionsOfOneName) {
  const std::string longName = std::string(251, 'n') + ".bin";
  const std::string cut9 = std::string(247, 'n');  // room for " (N).bin" up to 9
  const std::string cut99 = std::string(246, 'n');
  struct Case {
    const char* what;
    std::vector<std::string> onDisk;    // before the run
    std::vector<std::string> sections;  // their names, in the order met
    std::vector<std::string> written;   // the name each section gets
  };
  std::vector<Case> cases = {
      {"names taken before the run, with gaps",
       {"a.png", "a (1).png", "a (3).png", "a (5).png"},
       {"a.png", "a.png", "a.png", "a.png"},
       {"a (2).png", "a (4).png", "a (6).png", "a (7).png"}},
      {"two names in turn",
       {},
       {"a.bin", "b.bin", "a.bin", "b.bin", "a.bin", "b"},
       {"a.bin", "b.bin", "a (1).bin", "b (1).bin", "a (2).bin", "b"}},
      {"a name at the length limit",
       {},
       std::vector<std::string>(12, longName),
       {longName, cut9 + " (1).bin", cut9 + " (2).bin", cut9 + " (3).bin", cut9 + " (4).bin",
        cut9 + " (5).bin", cut9 + " (6).bin", cut9 + " (7).bin", cut9 + " (8).bin",
        cut9 + " (9).bin", cut99 + " (10).bin", cut99 + " (11).bin"}},
  };
  // Many of one name in one message, as a mailer attaches them.
  Case many{"2,000 attachments of one name", {"image001 (7).png"}, {}, {}};
  for (int i = 0; i < 2000; ++i) {
    many.sections.push_back("image001.png");
    const int n = i < 7 ? i : i + 1;  // "(7)" is taken
    many.written.push_back(n == 0 ? "image001.png" : "image001 (" + std::to_string(n) + ").png");
  }
  cases.push_back(many);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(in);
    fs::remove_all(out);
    fs::create_directories(in);
    fs::create_directories(out);
    for (const std::string& name : c.onDisk) dir.Write("out/" + name, "there before");
    // Half the sections in one mail, the rest in a second input of the same run.
    std::string mail = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n";
    std::string uu;
    const std::size_t half = (c.sections.size() + 1) / 2;
    for (std::size_t i = 0; i < c.sections.size(); ++i) {
      const std::string data = "section " + std::to_string(i);
      if (i < half) {
        mail +=
            "--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: "
            "base64\nContent-Disposition: attachment; filename=\"" +
            c.sections[i] + "\"\n\n" + Base64(data) + "\n";
      } else {
        uu += UuSection(c.sections[i], data) + "\n";
      }
    }
    dir.Write("in/m.eml", mail + "--b--\n");
    dir.Write("in/n.uue", uu);
    RunResult r = RunKorv({"/D", in + "/m.eml", in + "/n.uue", out + "/"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    std::set<std::string> want(c.onDisk.begin(), c.onDisk.end());
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      want.insert(c.written[i]);
      EXPECT_EQ(ReadFile(out + "/" + c.written[i]), "section " + std::to_string(i)) << c.written[i];
    }
    for (const std::string& name : c.onDisk) EXPECT_EQ(ReadFile(out + "/" + name), "there before");
    EXPECT_EQ(Names(out), want);
  }
}

// Sets of thousands of parts in one file, met in any order: yEnc parts by
// their offsets, message/partial parts of one mailbox by their numbers. What
// is looked up for each part costs the same however many parts there are
// (bench/scale_sets.sh times a million); this table checks what is joined
// and what the report names.
TEST_F(Unattended, SetsOfThousandsOfPartsInOneFile) {
  constexpr int kYencParts = 3000;
  constexpr int kMailParts = 1500;
  const std::string bytes = RandomBytes(kMailParts * 48, 21);
  // A fixed shuffle: 0 .. n-1 in an order far from the file's.
  auto shuffled = [](int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    uint32_t seed = 7;
    for (std::size_t i = order.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
    return order;
  };
  auto yencFile = [&](const std::set<int>& left) {
    std::string text;
    const std::string n = std::to_string(kYencParts);
    for (int i : shuffled(kYencParts)) {
      if (left.contains(i + 1)) continue;
      const std::string k = std::to_string(i + 1);
      // One byte a part, escaped when yEnc must.
      const auto c = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)] + 42);
      const bool escape =
          c == 0 || c == '\n' || c == '\r' || c == '=' || c == '\t' || c == ' ' || c == '.';
      const std::string data = escape ? std::string("=") + static_cast<char>(c + 64)
                                      : std::string(1, static_cast<char>(c));
      text += "=ybegin part=" + k + " total=" + n + " line=128 size=" + n + " name=big.bin\n" +
              "=ypart begin=" + k + " end=" + k + "\n" + data + "\n=yend size=1 part=" + k + "\n";
    }
    return text;
  };
  auto mailbox = [&](const std::set<int>& left) {
    std::string text;
    for (int i : shuffled(kMailParts)) {
      if (left.contains(i + 1)) continue;
      const std::string b64 = Base64(bytes.substr(static_cast<std::size_t>(i) * 48, 48));
      text += "From sender@example.org Sat Jan  1 00:00:00 2000\n" +
              Partial("big@x", i + 1, kMailParts, i == 0 ? FirstPartBody("big.bin", b64) : b64) +
              "\n";
    }
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string whole;  // the bytes big.bin must hold, or empty: the set is not whole
    std::vector<std::string> said;
  };
  const std::string set = out + "/big.bin";
  const std::vector<Case> cases = {
      {"yEnc parts shuffled", yencFile({}), bytes.substr(0, kYencParts), {}},
      {"yEnc parts with two missing",
       yencFile({5, kYencParts - 1}),
       "",
       {"Missing parts 5, 2999 of 3000 of " + set}},
      {"message/partial parts shuffled in one mailbox", mailbox({}), bytes, {}},
      {"message/partial parts with two missing",
       mailbox({7, 1200}),
       "",
       // Parts are appended in order: the set stops at the first gap.
       {"Missing part 7 of 1500 of " + set, "Part 8 of 1500 of " + set + " was not joined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv({"/D", dir.Write("in/set.txt", c.text), out + "/"});
    if (c.whole.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_THAT(r.out, Not(HasSubstr("big.bin")));
    } else {
      EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_EQ(r.out, set + "\n");
      EXPECT_TRUE(ReadFile(set) == c.whole);
    }
    for (const std::string& line : c.said) EXPECT_NE(r.err.find(line), std::string::npos) << line;
  }
}

// A long list is read ahead of its turn: every file still decodes as it
// would alone, small or large, and the lines come in list order.
TEST_F(Unattended, LongListDecodesInListOrder) {
  constexpr int kFiles = 40;
  std::vector<std::string> args = {"/D"};
  std::map<std::string, std::string> want;
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = std::to_string(100 + i).substr(1);
    std::string text = "Subject: file " + n + "\n\n";
    if (i == 5) {
      // Larger than what is read ahead: read at its turn.
      want["big" + n + ".bin"] = RandomBytes(1300 * 1000, i);
      text += UuSection("big" + n + ".bin", want["big" + n + ".bin"]);
    } else if (i == 11) {
      text.clear();  // an empty file
    } else if (i == 17) {
      text += "no section here\n";
    } else {
      want["f" + n + ".bin"] = RandomBytes(2000 + 37 * i, i);
      text += UuSection("f" + n + ".bin", want["f" + n + ".bin"]);
      if (i == 23) {
        want["g" + n + ".bin"] = RandomBytes(500, i + 1);
        text += "\n" + UuSection("g" + n + ".bin", want["g" + n + ".bin"]);
      }
    }
    args.push_back(dir.Write("in/in" + n + ".txt", text));
  }
  args.push_back(out + "/");
  args.insert(args.begin(), "--verbose");
  RunResult r = RunKorv(args);
  EXPECT_EQ(r.status, 0) << r.err;  // two files hold no section: a note each, no failure
  for (const auto& [name, bytes] : want) EXPECT_EQ(ReadFile(out + "/" + name), bytes) << name;
  EXPECT_EQ(Names(out).size(), want.size());
  std::size_t at = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = std::to_string(100 + i).substr(1);
    std::vector<std::string> lines = {"Scanning File Header: in" + n + ".txt"};
    if (i == 11 || i == 17)
      lines.push_back("korv32: no attachment in " + in + "/in" + n + ".txt\n");
    for (const std::string& line : lines) {
      const std::size_t found = r.err.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
      at = found;
    }
  }
}

// Two runs into one directory at once: every section of both is written,
// nothing is overwritten.
TEST_F(Unattended, ConcurrentRunsLoseNothing) {
  for (const char* run : {"a", "b"}) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += UuSection("x.bin", std::string(run) + std::to_string(i));
    dir.Write(std::string("in/") + run + ".uue", text);
  }
  pid_t a = Spawn({"/D", in + "/a.uue", out + "/"}, dir / "a.err");
  pid_t b = Spawn({"/D", in + "/b.uue", out + "/"}, dir / "b.err");
  EXPECT_EQ(Wait(a), 0) << ReadFile(dir / "a.err");
  EXPECT_EQ(Wait(b), 0) << ReadFile(dir / "b.err");
  std::multiset<std::string> contents;
  for (const std::string& name : Names(out)) {
    contents.insert(ReadFile(out + "/" + name));
    // A name lost to the other run is numbered on from the section's own
    // name ("x (8).bin"), not from the free name it had been given.
    EXPECT_EQ(name.find(") ("), std::string::npos) << name;
  }
  EXPECT_EQ(contents.size(), 600u);
  for (const char* run : {"a", "b"})
    for (int i = 0; i < 300; ++i)
      EXPECT_EQ(contents.count(std::string(run) + std::to_string(i)), 1u) << run << i;
}

// Whether process `pid` holds a file in `dir` open that has bytes in it: the
// staged output, unnamed (shown as "DIR/#INODE (deleted)") or under a
// temporary name.
bool WritesInto(pid_t pid, const std::string& dir) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  const std::string where = fs::weakly_canonical(dir, ec).string() + "/";
  for (const auto& e : fs::directory_iterator(fds, ec)) {
    std::error_code lec;
    const std::string target = fs::read_symlink(e.path(), lec).string();
    struct stat st {};
    if (!lec && target.starts_with(where) && ::stat(e.path().c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_size > 0)
      return true;
  }
  return false;
}

// A stop signal in the middle of a section: the run ends, the part decoded so
// far is kept only as NAME.partial (and said so), no temporary file is left.
TEST_F(Unattended, StopSignalsLeaveOnlyAPartialFile) {
  const std::string data = RandomBytes(24 << 20, 7);
  dir.Write("in/big.eml", FirstPartBody("big.bin", Base64(data)) + UuSection("after.bin", "x"));
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    fs::remove_all(out);
    fs::create_directories(out);
    pid_t pid = Spawn({"/ND", in + "/big.eml", out + "/"}, dir / "err");
    // Wait until the output is being written, then stop the run.
    bool writing = false;
    for (int i = 0; i < 20000 && !writing; ++i) {
      writing = WritesInto(pid, out);
      if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(writing);
    ::kill(pid, sig);
    EXPECT_EQ(Wait(pid), 1);
    const std::string err = ReadFile(dir / "err");
    EXPECT_EQ(Names(out), std::set<std::string>{"big.bin.partial"}) << err;
    const std::string kept = ReadFile(out + "/big.bin.partial");
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), data.size());
    EXPECT_TRUE(data.compare(0, kept.size(), kept) == 0);
    EXPECT_THAT(err, HasSubstr("The part written is kept as:\n  " + out + "/big.bin.partial"));
    EXPECT_THAT(err, HasSubstr("Decode Operation Aborted!"));
  }
}

// `ulimit -f`: a write error that names its cause, not a death by SIGXFSZ;
// the next input is still decoded.
// Standard input and output and the temporary copies they need. A copy
// has no name while it is used, so no kill leaves one in $TMPDIR; a reader
// that goes away ends the run with exit status 1 and nothing left behind;
// a stopped encode to stdout sends nothing cut and keeps nothing.
TEST_F(Unattended, StandardStreamsLeaveNothingInTheTemporaryDirectory) {
  const std::string tmp = dir / "tmp";
  fs::create_directories(tmp);
  TmpDirOverride tmpdir(tmp);
  // 40 MB to encode, 8 MB of UU text for standard input, 8 MB of old Mac
  // text to convert: each takes long enough to be caught at work.
  const std::string big = dir.Write("src/big.bin", RandomBytes(40 << 20, 3));
  std::string uu = UuSection("piped.bin", RandomBytes(6 << 20, 4));
  const std::string mac = [&] {
    std::string text = uu;
    std::replace(text.begin(), text.end(), '\n', '\r');
    return dir.Write("in/mac.txt", text);
  }();
  // Feeding a run that was killed must not end this test.
  struct IgnoreBrokenPipe {
    void (*old)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~IgnoreBrokenPipe() { ::signal(SIGPIPE, old); }
  } ignore;
  enum class Out : uint8_t { Null, ReadAll, QuitAfter10 };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool pipedInput;  // stdin a pipe that gets `uu` and is held open
    Out out;
    int signal;  // sent once the run writes into $TMPDIR (or `watched`); 0: none
    int status;
    const char* said;
    std::string watched = {};  // instead of $TMPDIR; "-": once text arrives on stdout
  };
  const std::vector<Case> cases = {
      // Standard input is decoded as it comes, never copied anywhere first.
      {"kill -9 while standard input is decoded",
       {"/D", "-", out + "/"},
       true,
       Out::Null,
       SIGKILL,
       -1,
       "",
       out},
      {"kill -9 while old Mac text is converted",
       {"/D", mac, out + "/"},
       false,
       Out::Null,
       SIGKILL,
       -1,
       ""},
      {"SIGTERM while old Mac text is converted",
       {"/D", mac, out + "/"},
       false,
       Out::Null,
       SIGTERM,
       1,
       "interrupted: the conversion was stopped, nothing was decoded"},
      {"a reader of the encoded text that quits early",
       {"--encode", big, "-"},
       false,
       Out::QuitAfter10,
       0,
       1,
       "could not be written to standard output"},
      // The text goes out as it is made; what went out is said to be cut short.
      {"SIGTERM while encoding to standard output",
       {"--encode", big, "-"},
       false,
       Out::ReadAll,
       SIGTERM,
       1,
       "Encoding stopped before the end of:\n  (standard output)\n  The text sent is cut short.",
       "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    int in[2] = {-1, -1}, stdoutPipe[2] = {-1, -1};
    ASSERT_TRUE(!c.pipedInput || ::pipe2(in, O_CLOEXEC) == 0);
    ASSERT_TRUE(c.out == Out::Null || ::pipe2(stdoutPipe, O_CLOEXEC) == 0);
    pid_t pid = Spawn(c.args, dir / "err", [&] {
      ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this test ignores
      if (in[0] >= 0) ::dup2(in[0], 0);
      if (stdoutPipe[1] >= 0) ::dup2(stdoutPipe[1], 1);
    });
    if (in[0] >= 0) ::close(in[0]);
    if (stdoutPipe[1] >= 0) ::close(stdoutPipe[1]);
    std::thread feed;
    if (c.pipedInput)
      feed = std::thread([&] {
        for (std::size_t at = 0; at < uu.size();) {
          const ssize_t n = ::write(in[1], uu.data() + at, uu.size() - at);
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
      });
    std::string sent;
    std::atomic<bool> arrived{false};
    std::thread reader;
    if (c.out == Out::ReadAll)
      reader = std::thread([&] {
        char block[65536];
        for (ssize_t n; (n = ::read(stdoutPipe[0], block, sizeof block)) > 0;) {
          sent.append(block, static_cast<std::size_t>(n));
          arrived = true;
        }
      });
    if (c.out == Out::QuitAfter10) {
      char first[10];
      std::size_t got = 0;
      for (ssize_t n;
           got < sizeof first && (n = ::read(stdoutPipe[0], first + got, sizeof first - got)) > 0;)
        got += static_cast<std::size_t>(n);
      EXPECT_EQ(std::string(first, got), "MIME-Versi");
      ::close(stdoutPipe[0]);
    }
    if (c.signal != 0) {
      bool writing = false;
      for (int i = 0; i < 50000 && !writing; ++i) {
        writing = c.watched == "-" ? arrived.load()
                                   : WritesInto(pid, c.watched.empty() ? tmp : c.watched);
        if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      EXPECT_TRUE(writing);
      // While it is used, the copy has no name in the directory.
      EXPECT_TRUE(Names(c.watched.empty() || c.watched == "-" ? tmp : c.watched).empty());
      ::kill(pid, c.signal);
    }
    EXPECT_EQ(Wait(pid), c.status);
    if (c.pipedInput) {
      ::close(in[1]);
      feed.join();
    }
    if (reader.joinable()) {
      reader.join();
      ::close(stdoutPipe[0]);
      EXPECT_FALSE(sent.empty());
      EXPECT_FALSE(sent.ends_with("--\n")) << "the closing boundary went out";
    }
    const std::string err = ReadFile(dir / "err");
    EXPECT_THAT(err, HasSubstr(c.said));
    EXPECT_TRUE(Names(tmp).empty()) << err;
    EXPECT_TRUE(Names(out).empty());
  }
}

TEST_F(Unattended, FileSizeLimitIsAWriteError) {
  dir.Write("in/1.uue", UuSection("big.bin", RandomBytes(200000, 3)));
  dir.Write("in/2.uue", UuSection("small.bin", "small"));
  pid_t pid = Spawn({"/D", in + "/1.uue", in + "/2.uue", out + "/"}, dir / "err", [] {
    rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(Wait(pid), 1);
  const std::string err = ReadFile(dir / "err");
  EXPECT_THAT(err, HasSubstr("Error writing output file:\n  " + out +
                             "/big.bin\n  The file is too large (file size limit).\n"
                             "  The part written is kept as:\n  " +
                             out + "/big.bin.partial"));
  EXPECT_EQ(Names(out), (std::set<std::string>{"big.bin.partial", "small.bin"}));
  EXPECT_EQ(ReadFile(out + "/small.bin"), "small");
}

// A link planted at the output name is said to be one and left alone.
TEST_F(Unattended, PlantedLinkIsNamedAndNotFollowed) {
  dir.Write("victim", "precious");
  fs::create_symlink(dir / "victim", out + "/x.bin");
  dir.Write("in/x.uue", UuSection("x.bin", "decoded"));
  RunResult r = RunKorv({"/D", in + "/x.uue", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("File is a symbolic link, which is not followed!"));
  EXPECT_THAT(r.err, HasSubstr(out + "/x.bin is a link, which is not followed: writing " + out +
                               "/x (1).bin instead"));
  EXPECT_EQ(ReadFile(dir / "victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(out + "/x.bin"));
  EXPECT_EQ(ReadFile(out + "/x (1).bin"), "decoded");
}

// A name that cleans down to nothing (".." in the header) still lands,
// under the name a nameless section gets.
TEST_F(Unattended, UnusableNameStillLands) {
  dir.Write("in/m.eml",
            "MIME-Version: 1.0\nContent-Type: application/octet-stream\n"
            "Content-Disposition: attachment; filename=\"..\"\n"
            "Content-Transfer-Encoding: base64\n\n" +
                Base64("kept") + "\n");
  RunResult r = RunKorv({"/D", in + "/m.eml", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("no usable file name: the section is saved as attachment.bin"));
  EXPECT_EQ(ReadFile(out + "/attachment.bin"), "kept");
}

// A taken name of the longest length, in two-byte characters: the free
// name is cut at a character's start, so it stays valid UTF-8.
TEST_F(Unattended, LongFreeNameIsCutBetweenCharacters) {
  std::string e;
  for (int i = 0; i < 126; ++i) e += "\xC3\xA9";  // U+00E9, 252 bytes
  const std::string name = e + "a.b";             // 255 bytes
  dir.Write("out/" + name, "theirs");
  dir.Write("in/x.uue", UuSection(name, "ours"));
  RunResult r = RunKorv({"/D", in + "/x.uue", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 124 whole characters: the 125th would not fit with " (1).b".
  const std::string free = e.substr(0, 248) + " (1).b";
  EXPECT_EQ(ReadFile(out + "/" + name), "theirs");
  EXPECT_EQ(ReadFile(out + "/" + free), "ours");
  EXPECT_EQ(Names(out), (std::set<std::string>{name, free}));

  // Cut off inside its data under such a name: NAME.partial is cut to fit
  // the same way, and the data is kept.
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string whole = UuSection(name, std::string(90, 'd'));
  dir.Write("in/x.uue", whole.substr(0, whole.find("`\nend")));
  r = RunKorv({"/D", in + "/x.uue", out + "/"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("The data ends before its end line:"));
  // 123 whole characters and ".partial": 254 bytes.
  const std::string kept = e.substr(0, 246) + ".partial";
  EXPECT_EQ(Names(out), std::set<std::string>{kept});
  EXPECT_EQ(ReadFile(out + "/" + kept), std::string(90, 'd'));
}

// Incomplete message/partial sets are named at the end and fail the run;
// what was joined is kept as NAME.partial, said, and not listed as written.
TEST_F(Unattended, IncompleteSetsAreReported) {
  const std::string data = RandomBytes(3000, 5);
  const std::string b64 = Base64(data);
  const std::size_t cut = b64.find('\n', b64.size() / 3) + 1,
                    cut2 = b64.find('\n', 2 * b64.size() / 3) + 1;
  const std::string p1 = Partial("set@x", 1, 3, FirstPartBody("set.bin", b64.substr(0, cut)));
  const std::string p2 = Partial("set@x", 2, 3, b64.substr(cut, cut2 - cut));
  const std::string p3 = Partial("set@x", 3, 3, b64.substr(cut2));
  struct Case {
    const char* label;
    std::vector<std::string> mails;  // one file each
    std::string said;                // in stderr
    std::set<std::string> files;     // in the output directory
    std::string listed;              // on stdout: names in the output directory
  };
  const std::vector<Case> cases = {
      {"MissingMiddle",
       {p1, p3},
       "What was joined of " + out + "/set.bin is kept as " + out +
           "/set.bin.partial\n  Missing part 2 of 3 of " + out + "/set.bin",
       {"set.bin.partial"},
       ""},
      {"MissingFirst", {p2, p3}, "Missing part 1 of 3 of message \"set@x\"", {}, ""},
      // A later part met before part 1 was there all along: it is named as
      // not joined, not as missing.
      {"LaterPartFirst",
       {p3, p1},
       "Missing part 2 of 3 of " + out + "/set.bin\n  Part 3 of 3 of " + out +
           "/set.bin was not joined\n",
       {"set.bin.partial"},
       ""},
      // A copy of part 2 read before part 1 in one file (a set sent twice,
      // one mailbox): part 1 is taken from further on, the first copy joins
      // after it, and the second copy is named.
      {"CopyBeforeFirst",
       {p2 + "\n" + p1 + "\n" + p2 + "\n" + p3},
       "Part 2 of 3 of " + out + "/set.bin was met a second time: not joined again",
       {"set.bin"},
       "set.bin"},
      {"AboveTotal",
       {p1, p2, p3, Partial("set@x", 4, 3, b64.substr(0, 77))},
       "Part 4 of 3 of " + out + "/set.bin is numbered above the total: not joined",
       {"set.bin"},
       "set.bin"},  // the set itself is whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(in);
    fs::remove_all(out);
    fs::create_directories(in);
    fs::create_directories(out);
    std::vector<std::string> args = {"/D"};
    for (std::size_t i = 0; i < c.mails.size(); ++i)
      args.push_back(dir.Write("in/" + std::to_string(i) + ".eml", c.mails[i]));
    args.push_back(out + "/");
    RunResult r = RunKorv(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.said));
    EXPECT_EQ(Names(out), c.files);
    EXPECT_EQ(r.out, c.listed.empty() ? "" : out + "/" + c.listed + "\n");
  }
  // The joined part stays: part 1's bytes, as the set's partial file.
  fs::remove_all(out);
  fs::create_directories(out);
  RunResult r = RunKorv({"/D", dir.Write("in/a.eml", p1), out + "/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Missing part 2 of 3 of " + out +
                               "/set.bin\n  Missing part 3 of 3 of " + out + "/set.bin"));
  EXPECT_EQ(Names(out), std::set<std::string>{"set.bin.partial"});
  const std::string kept = ReadFile(out + "/set.bin.partial");
  EXPECT_TRUE(!kept.empty() && data.compare(0, kept.size(), kept) == 0);
}

// Three mails that reuse one id, each a whole message (total=1): three files.
TEST_F(Unattended, MailsReusingAnIdAreSeparateFiles) {
  std::vector<std::string> args = {"/D"};
  for (int i = 0; i < 3; ++i)
    args.push_back(dir.Write(
        "in/" + std::to_string(i) + ".eml",
        Partial("same@x", 1, 1, FirstPartBody("r.bin", Base64("mail " + std::to_string(i))))));
  args.push_back(out + "/");
  RunResult r = RunKorv(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/r.bin"), "mail 0");
  EXPECT_EQ(ReadFile(out + "/r (1).bin"), "mail 1");
  EXPECT_EQ(ReadFile(out + "/r (2).bin"), "mail 2");
}

// mpack's parts, one missing: the gap is named and the run fails.
TEST_F(Unattended, MpackSetWithAPartMissing) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  MpackParts(9);
  ASSERT_TRUE(fs::exists(in + "/part.03"));
  fs::remove(in + "/part.02");
  RunResult r = RunKorv({"/D", in + "/part.*", out + "/"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Missing part 2 of "));
  EXPECT_THAT(r.err, HasSubstr(out + "/data.bin"));
  EXPECT_EQ(r.out, "");
}

// With the join confirmed part by part (ConfirmJoin in the settings), a run
// nobody can answer joins the parts: Yes loses nothing there.
TEST_F(Unattended, JoinQuestionsAreAnsweredYes) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  const std::string src = MpackParts(12);
  const std::string config = dir / "config";
  fs::create_directories(config + "/korvane32");
  std::ofstream(config + "/korvane32/korv32.ini") << "[Korvane32 v4.0 beta-3]\nConfirmJoin=1\n";
  RunResult r =
      RunKorv({"/D", in + "/part.*", out + "/"}, "/dev/null", {"XDG_CONFIG_HOME=" + config});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Join sections:"));
  EXPECT_THAT(r.err, HasSubstr("not asked (no terminal): answered Yes"));
  EXPECT_EQ(ReadFile(out + "/data.bin"), ReadFile(src));
}

// Only the last part of a message/partial set must give the total: a set
// whose earlier parts leave it out joins whole, listed in any order, and
// without its last part it is named as such.
TEST_F(Unattended, MessagePartialSetWithItsTotalOnlyOnTheLastPart) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  const std::string src = MpackParts(11);
  std::vector<std::string> parts;
  for (const auto& e : fs::directory_iterator(in)) parts.push_back(e.path().string());
  std::sort(parts.begin(), parts.end());
  ASSERT_GT(parts.size(), 2u);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string text = ReadFile(parts[i]);
    const std::size_t at = text.find(" total=");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find(';', at) + 1 - at);
    WriteFile(parts[i], text);
  }
  std::vector<std::string> args = {"/D"};
  args.insert(args.end(), parts.rbegin(), parts.rend());
  args.push_back(out + "/");
  RunResult r = RunKorv(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(out + "/data.bin") == ReadFile(src));

  fs::remove(parts.back());
  fs::remove_all(out);
  fs::create_directories(out);
  r = RunKorv({"/D", in + "/part.*", out + "/"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Missing the last part of " + out + "/data.bin"));
}

// A mailbox that got a message/partial set out of order: each missing part
// is taken from further on or back in the same file, and the set joins
// whole, whatever the order.
TEST_F(Unattended, MessagePartialSetOutOfOrderInOneMailbox) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  const std::string src = MpackParts(17);
  std::vector<std::string> parts;
  for (const auto& e : fs::directory_iterator(in)) parts.push_back(ReadFile(e.path().string()));
  std::sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("number=")) < b.substr(b.find("number="));
  });
  ASSERT_GT(parts.size(), 3u);
  std::vector<std::size_t> reversed(parts.size()), shuffled(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) reversed[i] = parts.size() - 1 - i;
  for (std::size_t i = 0; i < parts.size(); ++i) shuffled[i] = (i * 5 + 2) % parts.size();
  ASSERT_EQ(std::set<std::size_t>(shuffled.begin(), shuffled.end()).size(), parts.size());
  for (const auto& order : {reversed, shuffled}) {
    std::string box;
    for (std::size_t i : order)
      box += "From sender@example.org Thu Dec 24 00:00:00 2026\n" + parts[i] + "\n";
    WriteFile(dir / "box.mbox", box);
    for (const char* sw : {"/D", "/FD"}) {
      fs::remove_all(out);
      fs::create_directories(out);
      RunResult r = RunKorv({sw, dir / "box.mbox", out + "/"});
      EXPECT_EQ(r.status, 0) << sw << r.err;
      EXPECT_EQ(Names(out), std::set<std::string>{"data.bin"}) << sw;
      EXPECT_TRUE(ReadFile(out + "/data.bin") == ReadFile(src)) << sw;
    }
  }
}

// The run kept a section that was cut off only as NAME.partial, said so and
// failed; nothing was listed as written.
void ExpectKeptAsPartial(const RunResult& r, const std::string& out, const std::string& name) {
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("The data ends before its end line:"));
  EXPECT_EQ(Names(out), std::set<std::string>{name + ".partial"});
  EXPECT_EQ(r.out, "");
}

// mpack gives the file's MD5 digest (Content-MD5): a set whose last part
// was cut off, or a message whose data was damaged, is told by it. The file
// keeps its bytes, is not listed as written, and the run fails.
TEST_F(Unattended, MpackContentMd5TellsACutOrDamagedFile) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  const std::string src = MpackParts(13);
  const std::string last = in + "/part.06";
  ASSERT_TRUE(fs::exists(last));
  const std::string whole = ReadFile(last);
  WriteFile(last, whole.substr(0, whole.find('\n', whole.size() / 2) + 1));
  RunResult r = RunKorv({"/D", in + "/part.*", out + "/"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Content-MD5 of the decoded file does not match:\n  " + out +
                               "/data.bin.partial"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Names(out), std::set<std::string>{"data.bin.partial"});

  // One message: one data character changed.
  fs::remove_all(in);
  fs::remove_all(out);
  fs::create_directories(in);
  fs::create_directories(out);
  ASSERT_EQ(std::system(("cd " + Quoted(in) + " && mpack -s subj -o one " + Quoted(src)).c_str()),
            0);
  std::string text = ReadFile(in + "/one");
  const std::size_t at = text.find('\n', text.find("Content-MD5")) + 200;
  text[at] = text[at] == 'A' ? 'B' : 'A';
  WriteFile(in + "/one", text);
  r = RunKorv({"/D", in + "/one", out + "/"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Content-MD5 of the decoded file does not match:"));
  EXPECT_EQ(r.out, "");
}

// A UU or XX body whose file ends inside its full data lines was cut off
// (a download cut short, one article of a split post saved alone): its data
// is kept only as NAME.partial and the run fails. A body that only lacks its
// closing lines after a short last line still decodes as it always did.
TEST_F(Unattended, UuBodyCutOffInsideItsDataIsNotPassedOffAsWhole) {
  const std::string data = RandomBytes(2000, 11);  // 44 full lines, one of 20 bytes
  const std::string whole = UuSection("cut.bin", data);
  auto upTo = [&](const std::string& marker) { return whole.substr(0, whole.find(marker) + 1); };
  const std::string fullLines = whole.substr(0, whole.find("\nM", 700) + 1);  // 12 full lines
  struct Case {
    const char* name;
    std::string text;
    bool cutOff;
  } cases[] = {
      {"after full lines", fullLines, true},
      {"after full lines and blank lines", fullLines + "\n  \n\n", true},
      {"in the middle of a line", fullLines + "M9F]T", true},
      {"after the short last line", upTo("\n`"), false},
      {"after the zero-length line", upTo("\nend"), false},
      {"whole", whole, false},
  };
  for (const Case& c : cases) {
    for (const char* sw : {"/D", "/FD"}) {
      SCOPED_TRACE(std::string(c.name) + " " + sw);
      fs::remove_all(out);
      fs::create_directories(out);
      const std::string file = dir.Write("in/cut.uue", c.text);
      RunResult r = RunKorv({sw, file, out + "/"});
      if (c.cutOff) {
        ExpectKeptAsPartial(r, out, "cut.bin");
      } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Names(out), std::set<std::string>{"cut.bin"});
      }
    }
  }
  // Data left in the partial file: the full lines.
  fs::remove_all(out);
  fs::create_directories(out);
  RunKorv({"/D", dir.Write("in/cut.uue", fullLines), out + "/"});
  EXPECT_EQ(fs::file_size(out + "/cut.bin.partial"), 12u * 45);
}

// BinHex, btoa and yEnc files as their tools write them, cut off halfway (a
// download cut short): the text ends inside the data, so the part decoded
// is kept only as NAME.partial and the run fails. Whole, each decodes under
// its name.
TEST_F(Unattended, BinHexBtoaAndYencCutOffAreNotPassedOffAsWhole) {
  const std::string src = dir.Write("src/data.bin", RandomBytes(20000, 12));
  struct Tool {
    const char* label;
    const char* needs;  // a peer tool, or null where korv32 writes the file
    std::string make;   // the command that writes enc/ from src/data.bin
  } tools[] = {
      {"BinHex (macutils)", "binhex", "binhex -d data.bin > ../enc/data.hqx"},
      {"yEnc (uuenview)", "uuenview", "uuenview -y data.bin > ../enc/data.yenc"},
      {"btoa (ours)", nullptr,
       "'" + std::string(KorvBinary()) + "' --console /E /CF-B data.bin ../enc/"},
  };
  for (const Tool& t : tools) {
    if (t.needs && !HaveTool(t.needs)) continue;
    fs::remove_all(dir / "enc");
    fs::create_directories(dir / "enc");
    ASSERT_EQ(
        std::system(("cd " + Quoted(dir / "src") + " && (" + t.make + ") >/dev/null 2>&1").c_str()),
        0)
        << t.label;
    std::string text;
    for (const auto& e : fs::directory_iterator(dir / "enc")) text = ReadFile(e.path().string());
    ASSERT_FALSE(text.empty()) << t.label;
    std::size_t half = text.find('\n', text.size() / 2) + 1;
    for (bool cut : {true, false}) {
      for (const char* sw : {"/D", "/FD"}) {
        SCOPED_TRACE(std::string(t.label) + (cut ? " cut off " : " whole ") + sw);
        fs::remove_all(out);
        fs::create_directories(out);
        RunResult r =
            RunKorv({sw, dir.Write("in/data.txt", cut ? text.substr(0, half) : text), out + "/"});
        if (cut) {
          ExpectKeptAsPartial(r, out, "data.bin");
        } else {
          EXPECT_EQ(r.status, 0) << r.err;
          EXPECT_EQ(Names(out), std::set<std::string>{"data.bin"});
          EXPECT_TRUE(ReadFile(out + "/data.bin") == ReadFile(src));
        }
      }
    }
    // What the cut file's decoder said is not carried to the next section,
    // a quoted-printable part decoded without the format decoders.
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv({"/D", dir.Write("in/data.txt", text.substr(0, half)),
                           dir.Write("in/note.eml",
                                     "MIME-Version: 1.0\nContent-Type: text/plain\n"
                                     "Content-Disposition: attachment; filename=\"note.txt\"\n"
                                     "Content-Transfer-Encoding: quoted-printable\n\ncaf=C3=A9\n"),
                           out + "/"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Names(out), (std::set<std::string>{"data.bin.partial", "note.txt"})) << t.label;
  }
}

// The same files with one data character changed on the way (or, for btoa,
// a data line dropped): the check each format carries (BinHex's data CRC,
// yEnc's CRC-32, btoa's end line) fails, which is said, and the unattended
// answer keeps the file only as NAME.partial; the run fails.
TEST_F(Unattended, BinHexBtoaAndYencThatFailTheirChecksAreKeptAsPartial) {
  const std::string src = dir.Write("src/data.bin", RandomBytes(20000, 13));
  struct Tool {
    const char* label;
    const char* needs;
    std::string make;
    const char* said;
  } tools[] = {
      {"BinHex (macutils)", "binhex", "binhex -d data.bin > ../enc/data.hqx",
       "Data CRC is invalid!"},
      {"yEnc (uuenview)", "uuenview", "uuenview -y data.bin > ../enc/data.yenc",
       "yEnc: CRC32 is invalid!"},
      {"btoa (ours)", nullptr,
       "'" + std::string(KorvBinary()) + "' --console /E /CF-B data.bin ../enc/",
       "btoa: checksum is invalid!"},
  };
  for (const Tool& t : tools) {
    if (t.needs && !HaveTool(t.needs)) continue;
    fs::remove_all(dir / "enc");
    fs::create_directories(dir / "enc");
    ASSERT_EQ(
        std::system(("cd " + Quoted(dir / "src") + " && (" + t.make + ") >/dev/null 2>&1").c_str()),
        0)
        << t.label;
    std::string text;
    for (const auto& e : fs::directory_iterator(dir / "enc")) text = ReadFile(e.path().string());
    ASSERT_FALSE(text.empty()) << t.label;
    // A data character in the middle, "A" for "B" or the other way round:
    // both are in every one of the three alphabets.
    std::size_t at = text.find_first_of("AB", text.size() / 2);
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    changed[at] = text[at] == 'A' ? 'B' : 'A';
    std::vector<std::pair<std::string, std::string>> damaged = {{"changed", changed}};
    if (!t.needs) {
      const std::size_t line = text.find('\n', text.size() / 2) + 1;
      damaged.emplace_back("line dropped",
                           text.substr(0, line) + text.substr(text.find('\n', line) + 1));
    }
    for (const auto& [how, bytes] : damaged) {
      for (const char* sw : {"/D", "/FD"}) {
        SCOPED_TRACE(std::string(t.label) + " " + how + " " + sw);
        fs::remove_all(out);
        fs::create_directories(out);
        RunResult r = RunKorv({sw, dir.Write("in/data.txt", bytes), out + "/"});
        EXPECT_EQ(r.status, 1) << r.err;
        if (how == std::string("changed")) {
          EXPECT_THAT(r.err, HasSubstr(t.said));
        }
        EXPECT_THAT(r.err, HasSubstr("The data does not fit its check values:"));
        EXPECT_THAT(r.err, HasSubstr("answered No"));
        EXPECT_EQ(Names(out), std::set<std::string>{"data.bin.partial"});
        EXPECT_EQ(r.out, "");
      }
    }
  }
}

// uuencode -m writes Base64 between "begin-base64 MODE NAME" and "====":
// decoded to the bytes, text after the end line is no data, a file that
// ends before it was cut off, and prose that starts so is no section.
TEST_F(Unattended, UuencodeBase64FormDecodesUpToItsEndLine) {
  if (!HaveTool("uuencode")) GTEST_SKIP() << "sharutils is not installed";
  for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 5000u}) {
    const std::string src = dir.Write("src/b64.bin", RandomBytes(n, static_cast<uint32_t>(n)));
    ASSERT_EQ(
        std::system(("uuencode -m " + Quoted(src) + " b64.bin > " + Quoted(in + "/m.txt")).c_str()),
        0);
    const std::string text = ReadFile(in + "/m.txt");
    for (const char* sw : {"/D", "/FD"}) {
      SCOPED_TRACE(std::to_string(n) + " bytes " + sw);
      fs::remove_all(out);
      fs::create_directories(out);
      const std::string file = dir.Write("in/post.txt", "Here it is:\n\n" + text + "-- \nsig\n");
      RunResult r = RunKorv({sw, file, out + "/"});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(ReadFile(out + "/b64.bin") == ReadFile(src));
      if (n < 5000) continue;
      fs::remove_all(out);
      fs::create_directories(out);
      r = RunKorv(
          {sw, dir.Write("in/post.txt", text.substr(0, text.find("\n", 2000) + 1)), out + "/"});
      ExpectKeptAsPartial(r, out, "b64.bin");
    }
  }
  RunResult r = RunKorv(
      {"/D", dir.Write("in/prose.txt", "begin-base64 2 weeks from now, as planned.\n"), out + "/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("Unable to find file header info"));
}

// A BinHex header whose CRC is wrong is answered Yes (the data is still
// written) but the run does not pass for a good one.
TEST_F(Unattended, BinHexHeaderCrcAnsweredYesStillFails) {
  if (!HaveTool("binhex")) GTEST_SKIP() << "macutils is not installed";
  dir.Write("src/h.bin", "some data for the data fork\n");
  ASSERT_EQ(
      std::system(
          ("cd " + Quoted(dir / "src") + " && binhex -d h.bin > " + Quoted(in + "/h.hqx")).c_str()),
      0);
  std::string text = ReadFile(in + "/h.hqx");
  // Without the blank line binhex puts after its banner, so that only the
  // header is at fault.
  if (auto blank = text.find("\n\n:"); blank != std::string::npos) text.erase(blank, 1);
  // The name's first character sits right after the ":" and the length
  // character; changing it breaks the header CRC only.
  const std::size_t colon = text.find("\n:") + 1;
  ASSERT_NE(colon, 0u);
  text[colon + 2] = text[colon + 2] == 'A' ? 'B' : 'A';
  dir.Write("in/h.hqx", text);
  RunResult r = RunKorv({"/D", in + "/h.hqx", out + "/"});
  EXPECT_THAT(r.err, HasSubstr("Header CRC is invalid!"));
  EXPECT_EQ(r.status, 1) << r.err;
}

// A file BinHex can't carry is refused without leaving an empty envelope.
TEST_F(Unattended, RefusedBinHexEncodeLeavesNothing) {
  const std::string big = dir / "src/huge.bin";
  fs::create_directories(dir / "src");
  { std::ofstream(big).put('x'); }
  fs::resize_file(big, (1ull << 32) + 1);  // sparse: costs no disk
  for (const char* mode : {"/EM", "/ES"}) {
    SCOPED_TRACE(mode);
    RunResult r = RunKorv({mode, "/CF-H", big, out + "/"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("File is too large for BinHex 4.0 (4 GB at most)!"));
    EXPECT_TRUE(Names(out).empty());
  }
}

}  // namespace
}  // namespace korv::test
