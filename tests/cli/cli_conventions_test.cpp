// SPDX-License-Identifier: MIT
// The command line as a Linux user types it: GNU long options beside the
// slash switches, one-line usage errors, missing inputs, the output
// directory, "-" for standard input and output, --list and the settings file.
// Each case runs the built program with stdin not a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "run_korv.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Closes stderr after a usage error; the usage test compares the whole text, so nothing may follow
// it.
constexpr const char* kTry = "Try 'korv32 --help' for more information.\n";

class CliConventions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
    fs::create_directories(in);
    fs::create_directories(tmp);
    data = dir.Write("src/a.bin", "payload bytes\n");
    ASSERT_TRUE(MakeEml(in + "/good.eml", {data}));
  }
  // Runs with its own settings directory and temporary directory, so that
  // nothing of the machine's is read and leftovers can be seen.
  RunResult Run(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null",
                const std::string& cwd = "") {
    fs::create_directories(tmp);
    return RunKorv(args, stdinPath, {"XDG_CONFIG_HOME=" + config, "TMPDIR=" + tmp}, cwd);
  }
  ScratchDir dir;
  std::string in = dir / "in", out = dir / "out", config = dir / "config", tmp = dir / "tmp";
  std::string data;
};

// A bare korv32 where no desktop program can start: how to use it and an
// example on stdout, not an error.
TEST_F(CliConventions, NoArgumentsWithoutADisplayShowTheUsage) {
  const std::string outPath = dir / "bare.out", errPath = dir / "bare.err";
  const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(KorvBinary()) +
                                  " </dev/null >" + Quoted(outPath) + " 2>" + Quoted(errPath))
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = ReadFile(outPath);
  EXPECT_THAT(out, ::testing::StartsWith("Usage: korv32 SWITCHES FILESPEC [OUTDIR]\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("  korv32 /D \"mail/*.eml\" out/\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("Try 'korv32 --help' for more information.\n"));
  EXPECT_EQ(ReadFile(errPath), "");
}

TEST_F(CliConventions, UsageErrorsAreOneLineAndAPointerToHelp) {
  const std::string good = in + "/good.eml";
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the whole of stderr before the "Try" line
  } cases[] = {
      {{}, "korv32: Error in command line arguments!\n"},
      {{"notes.txt"}, "korv32: Error in command line arguments!\n"},
      {{"/ex", good}, "korv32: unknown switch '/ex'\n"},
      {{"/D3", good}, "korv32: unknown switch '/D3'\n"},
      {{"/D", "-q", good}, "korv32: invalid option '-q'\n"},
      {{"--bogus", good}, "korv32: unrecognized option '--bogus'\n"},
      {{"--decode=yes", good}, "korv32: option '--decode' doesn't allow an argument\n"},
      // Shortened long options: as getopt_long takes them.
      {{"--dec=yes", good}, "korv32: option '--decode' doesn't allow an argument\n"},
      {{"--s", good},
       "korv32: option '--s' is ambiguous; possibilities: '--show-output' '--stdout' '--subject' "
       "'--sync'\n"},
      {{"--fast", good}, "korv32: option '--fast' needs '--decode'\n"},
      {{"--decode", "--detect=fuzzy", good},
       "korv32: invalid argument 'fuzzy' for '--detect' (header, contents, manual)\n"},
      {{"--encode", "--format=qp", data},
       "korv32: invalid argument 'qp' for '--format' (mime, uu, xx, btoa, binhex, yenc)\n"},
      {{"--encode", "--format"}, "korv32: option '--format' requires an argument\n"},
      {{"--encode=both", data}, "korv32: invalid argument 'both' for '--encode' (single, multi)\n"},
      {{"--list", "/E", data}, "korv32: option '--list' goes with decoding\n"},
      {{"--stdout", "/E", data},
       "korv32: option '--stdout' goes with decoding ('-' last sends an encode there)\n"},
      {{"/D", out + "/"}, "korv32: no input file given\n"},
      {{"/E", "-", out + "/"},
       "korv32: standard input can only be decoded ('-' last writes the encoded text to stdout)\n"},
      // The last '-' is the output: standard output.
      {{"/D", "-", "-", "-"}, "korv32: standard input can be read only once\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, 2) << what << "\n" << r.err;
    EXPECT_EQ(r.err, c.line + kTry) << what;
    EXPECT_EQ(r.out, "") << what;
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CliConventions, LongOptionsMayBeShortened) {
  RunResult r = Run({"--dec", "--out", out, "--verb", in + "/good.eml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/a.bin"), ReadFile(data));
  EXPECT_EQ(Run({"--vers"}).out, Run({"--version"}).out);
}

TEST_F(CliConventions, EveryMissingInputIsReportedInEitherOrder) {
  const std::string good = in + "/good.eml", gone = dir / "nothere.uue";
  const std::string missing = "korv32: cannot access '" + gone + "': No such file or directory\n";
  struct Case {
    std::vector<std::string> args;
    bool decoded;  // the good input was decoded into out/
    std::string said;
  } cases[] = {
      {{"/D", gone, good, out + "/"}, true, missing},
      {{"/D", good, gone, out + "/"}, true, missing},
      {{"/D", gone, dir / "none/*.eml", good, out + "/"},
       true,
       "korv32: no file matches '" + (dir / "none/*.eml") + "'\n"},
      // A last name that names nothing was meant as a directory: nothing is
      // written beside the inputs.
      {{"/D", in + "/*.eml", dir / "outdir"},
       false,
       "korv32: cannot access '" + (dir / "outdir") +
           "': No such file or directory\nkorv32: nothing was written (a new output directory "
           "is named with a '/' at its end)\n"},
      {{"/D", gone}, false, missing},
  };
  for (const Case& c : cases) {
    fs::remove_all(out);
    const std::set<std::string> before = Tree(in, TreeOf::Entries);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1] << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.said)) << c.args[1];
    EXPECT_EQ(fs::exists(out + "/a.bin"), c.decoded) << c.args[1] << "\n" << r.err;
    EXPECT_EQ(Tree(in, TreeOf::Entries), before) << c.args[1];
  }
}

TEST_F(CliConventions, TheOutputDirectory) {
  const std::string good = in + "/good.eml";
  // A double quote must stay part of a directory name, whether the name ends in a slash or is the
  // separate value of --output-dir. a.mme is what the default format makes of a.bin.
  struct Case {
    std::vector<std::string> args;
    std::string written;
  } cases[] = {
      // A last argument ending in "/" is made, with its parents.
      {{"/D", good, dir / "new/deeper/"}, dir / "new/deeper/a.bin"},
      {{"/D", good, dir / "q\"uote/"}, dir / "q\"uote/a.bin"},
      {{"/D", "--output-dir=" + (dir / "long/opt"), good}, dir / "long/opt/a.bin"},
      {{"/D", "--output-dir", dir / "sep\"arate", good}, dir / "sep\"arate/a.bin"},
      {{"--encode", data, dir / "enc\"dir/"}, dir / "enc\"dir/a.mme"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.written << "\n" << r.err;
    EXPECT_TRUE(fs::exists(c.written)) << c.written << "\n" << r.err;
    // Stdout carries the written path and nothing else, spelled as the command line gave it.
    EXPECT_EQ(r.out, c.written + "\n");
  }
  // An existing directory with a quote in its name, without the "/".
  fs::create_directory(dir / "old\"dir");
  RunResult r = Run({"/D", good, dir / "old\"dir"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "old\"dir/a.bin"), ReadFile(data));
  // An output directory that can't be made.
  dir.Write("plain", "");
  // plain is a regular file, so creating a directory below it fails for root as well.
  r = Run({"/D", good, dir / "plain/sub/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("korv32: cannot create directory '" + (dir / "plain/sub/") +
                               "': Not a directory\n"));
}

TEST_F(CliConventions, TheReadmeFirstExampleOnAFreshMachine) {
  fs::create_directories(dir / "work/mail");
  ASSERT_TRUE(MakeEml(dir / "work/mail/one.eml", {data}));
  RunResult r = Run({"/D", "mail/*.eml", "out/"}, "/dev/null", dir / "work");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "work/out/a.bin"), ReadFile(data));
}

TEST_F(CliConventions, LongOptionsDoWhatTheirSwitchesDo) {
  std::string other = dir.Write("src/b.txt", "second\n");
  struct Case {
    std::vector<std::string> slash, gnu;
    std::vector<std::string> written;  // below out/
  } cases[] = {
      {{"/E", "/CF-U"}, {"--encode", "--format=uu"}, {"a.uue", "b.uue"}},
      {{"/EM", "/CF-X"}, {"--encode=multi", "--format=xx"}, {"a.xxe", "b.xxe"}},
      {{"/ES", "/CF-B"}, {"--encode=single", "--format", "btoa"}, {"a.b2a"}},
      {{"/E", "/CF-H", "/PRI-I"},
       {"--encode", "--format=binhex", "--priority=idle"},
       {"a.hqx", "b.hqx"}},
      {{"/E", "/CF-M", "/SRES"},
       {"--encode", "--format=mime", "--show-output"},
       {"a.mme", "b.mme"}},
      {{"/E", "/CF-U", "/SYNC"}, {"--encode", "--format=uu", "--sync"}, {"a.uue", "b.uue"}},
  };
  for (const Case& c : cases) {
    std::string listedSlash, listedGnu;
    for (const auto* args : {&c.slash, &c.gnu}) {
      fs::remove_all(out);
      std::vector<std::string> all = *args;
      all.insert(all.end(), {data, other, out + "/"});
      RunResult r = Run(all);
      EXPECT_EQ(r.status, 0) << all[0] << "\n" << r.err;
      std::set<std::string> want(c.written.begin(), c.written.end());
      EXPECT_EQ(Tree(out, TreeOf::Entries), want) << all[0];
      (args == &c.slash ? listedSlash : listedGnu) = r.out;
    }
    EXPECT_EQ(listedSlash, listedGnu) << c.gnu[0];
  }

  // Decoding: --decode with --fast and --detect, like /FD2 and /D1.
  ASSERT_EQ(Run({"--encode", "--format=uu", data, out + "/"}).status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--decode", "--fast", "--detect=contents"},
        {"--decode", "--detect", "header"},
        {"/D", "--fast"},
        {"/D", "--sync"},
        {"/ND2", "--detect=header"}}) {
    fs::remove_all(dir / "dec");
    std::vector<std::string> all = args;
    all.insert(all.end(), {out + "/a.uue", dir / "dec/"});
    RunResult r = Run(all);
    EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << "\n" << r.err;
    EXPECT_EQ(ReadFile(dir / "dec/a.bin"), ReadFile(data)) << args[0] << " " << args[1];
  }

  // --quiet: no status lines, the list of written files still on stdout.
  RunResult r = Run({"--decode", "--quiet", in + "/good.eml", dir / "quiet/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, dir / "quiet/a.bin\n");

  r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("--output-dir=DIR"));
  EXPECT_THAT(r.out, EndsWith("\n"));
  EXPECT_THAT(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
              StartsWith("Report bugs to: "));
}

// Among several inputs one without an attachment is a note; alone, it is
// the error box, its lines indented under the first.
TEST_F(CliConventions, EveryTerminalMessageCarriesTheProgramName) {
  std::string plain = dir.Write("plain.txt", "nothing encoded here\r\n");
  RunResult several = Run({"--verbose", "/D", plain, in + "/good.eml", out + "/"});
  EXPECT_EQ(several.status, 0) << several.err;
  EXPECT_THAT(several.err, HasSubstr("korv32: no attachment in " + plain + "\n"));
  RunResult alone = Run({"--verbose", "/D", plain, out + "/"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_THAT(alone.err,
              HasSubstr("korv32: Error: Unable to find file header info:\n  plain.txt\n"));
  for (const RunResult& r : {several, alone}) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = r.err.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = r.err.substr(start, nl - start);
      if (!line.starts_with("  ")) {
        EXPECT_THAT(line, StartsWith("korv32: ")) << r.err;
      }
    }
  }
}

TEST_F(CliConventions, StandardInputAndOutput) {
  // "-" decodes standard input; the outputs go to the working directory.
  fs::create_directories(dir / "work");
  RunResult r = Run({"--verbose", "/D", "-"}, in + "/good.eml", dir / "work");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("korv32: Decoding: (standard input)\n"));
  EXPECT_EQ(ReadFile(dir / "work/a.bin"), ReadFile(data));
  r = Run({"--decode", "-", out + "/"}, in + "/good.eml");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/a.bin"), ReadFile(data));

  // "-" last on an encode line: the encoded text on stdout, nothing on disk.
  std::string other = dir.Write("src/b.txt", "second\n");
  r = Run({"--encode", "--format=uu", data, other, "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // LF line ends, as a pipe into a mail program wants them.
  EXPECT_THAT(r.out, StartsWith("MIME-Version: 1.0\n"));
  EXPECT_THAT(r.out, HasSubstr("begin 644 a.bin\n"));
  EXPECT_THAT(r.out, HasSubstr("begin 644 b.txt\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("\r")));
  std::string enc = dir.Write("stdout.eml", r.out);
  fs::remove_all(out);
  r = Run({"/D", enc, out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/b.txt"), ReadFile(other));
  r = Run({"/EM", data, other, "-"});
  EXPECT_EQ(r.status, 2);
  r = Run({"--verbose", "--list", "-"}, enc);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "UU\ta.bin\t1/1\tcomplete\nUU\tb.txt\t1/1\tcomplete\n");
  EXPECT_THAT(r.err, HasSubstr("Scanning File Header: (standard input)"));

  // The temporary copies are gone, and nothing was written beside the inputs.
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(Tree(dir / "src", TreeOf::Entries), (std::set<std::string>{"a.bin", "b.txt"}));
}

TEST_F(CliConventions, ListSaysWhatADecodeWouldWriteAndWritesNothing) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  // A message/partial message of three parts, by mpack.
  std::string big;
  for (int i = 0; i < 6000; ++i) big += static_cast<char>((i * 7919) >> 3);
  std::string bigPath = dir.Write("src/big.bin", big);
  fs::create_directories(dir / "parts");
  ASSERT_EQ(std::system(("cd " + Quoted(dir / "parts") + " && mpack -s big -m 3000 -o part " +
                         Quoted(bigPath))
                            .c_str()),
            0);
  ASSERT_TRUE(fs::exists(dir / "parts/part.03"));
  std::string other = dir.Write("src/notes.txt", "notes\n");
  ASSERT_TRUE(MakeEml(in + "/two.eml", {data, other}));
  const std::set<std::string> before = Tree(dir.Path(), TreeOf::Entries);

  RunResult r = Run({"--list", in + "/two.eml", dir / "parts/part.01", dir / "parts/part.03"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "MIME\ta.bin\t1/1\tcomplete\n"
            "MIME\tnotes.txt\t1/1\tcomplete\n"
            "MIME\tbig.bin\t2/3\tmissing 2\n");
  r = Run({"/D", "--list", dir / "parts/part.*"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "MIME\tbig.bin\t3/3\tcomplete\n");
  EXPECT_EQ(Tree(dir.Path(), TreeOf::Entries), before);

  // A total from the input in the billions: the first missing parts are
  // named, the rest counted.
  const std::string huge =
      dir.Write("src/y.txt",
                "=ybegin part=1 total=4294967295 line=128 size=3 name=y.bin\n=ypart begin=1 end=3\n"
                "\x8B\x8C\x8D\n=yend size=3 part=1\n");
  r = Run({"--list", huge});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "yEnc\ty.bin\t1/4294967295\tmissing "
            "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21 (+4294967274 more)\n");
}

// A file with old Mac line ends is read right only once converted, which a
// list does not do: it is named, not listed with a wrong or missing name.
TEST_F(CliConventions, ListNamesAMacTextFileInsteadOfMisreadingIt) {
  if (!HaveTool("binhex")) GTEST_SKIP() << "macutils is not installed";
  const std::string hqx = dir / "src/a.hqx", mac = in + "/mac.hqx";
  ASSERT_EQ(std::system(("cd " + Quoted(dir / "src") + " && binhex -d a.bin > a.hqx").c_str()), 0);
  std::string text = ReadFile(hqx);
  // Turning every LF of binhex's output into a CR alone is the only change, so the line ends are
  // what keeps the file from being listed.
  std::replace(text.begin(), text.end(), '\n', '\r');
  std::ofstream(mac, std::ios::binary) << text;
  RunResult r = Run({"--list", mac, in + "/good.eml"});
  // The file passed over makes the status 1, but the good mail after it is still listed.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "MIME\ta.bin\t1/1\tcomplete\n");
  EXPECT_THAT(r.err, HasSubstr("korv32: " + mac +
                               ": old Mac line ends (a CR alone); a decode converts the file "
                               "first, a list does not: its sections are not listed\n"));
}

TEST_F(CliConventions, TheSettingsFileIsReadOnlyWhenItIsASmallRegularFile) {
  fs::create_directories(config + "/korvane32");
  const std::string ini = config + "/korvane32/korv32.ini";
  // CodeForm=1 selects UU, so /E writes a.uue where the defaults write a.mme: the extension alone
  // tells whether the file was read.
  std::ofstream(ini) << "[Korvane32 v4.0 beta-3]\nCodeForm=1\n";
  RunResult r = Run({"/E", data, out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out + "/a.uue")) << "the settings under $XDG_CONFIG_HOME were not read";

  const std::string warning =
      "korv32: The settings file is not a regular file of at most 1 MB; it is ignored and the "
      "defaults are used:\n  " +
      ini + "\n";
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", ini); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
      {"2 MB",
       [&] {
         // The valid CodeForm=1 at the top would give a.uue if the start of the file were used in
         // spite of its size; 2 << 20 is 2097152 bytes.
         std::ofstream(ini) << "[Korvane32 v4.0 beta-3]\nCodeForm=1\n" << std::string(2 << 20, ';');
       }},
  };
  for (const Case& c : cases) {
    // The old entry must go first: symlink and mkfifo fail on an existing name, and opening the
    // FIFO left by the second case for writing would block with no reader. remove takes away a
    // link itself, not its target.
    fs::remove(ini);
    fs::remove_all(out);
    c.make();
    r = Run({"/E", data, out + "/"});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_THAT(r.err, StartsWith(warning)) << c.what;
    EXPECT_TRUE(fs::exists(out + "/a.mme")) << c.what << ": the defaults were not used";
  }
}

TEST_F(CliConventions, HeaderNamesReadBackWholeByPeers) {
  // A name that would close the quotes early and add a parameter of its own.
  std::string tricky = dir.Write("src/a.txt\"; filename=\"b.exe", "tricky\n");
  std::string slash = dir.Write("src/back\\slash.txt", "slash\n");
  RunResult r = Run({"/ES", "--", tricky, slash, out + "/"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With /ES the output takes the first input's name with the last extension replaced, so the
  // quotes and the semicolon stay in it.
  const std::string enc = out + "/a.txt\"; filename=\"b.mme";
  ASSERT_TRUE(fs::exists(enc)) << r.out;
  // The two quotes inside the name carry a backslash each; without it a reader would end the name
  // at a.txt and take b.exe for a second filename.
  EXPECT_THAT(ReadFile(enc), HasSubstr("filename=\"a.txt\\\"; filename=\\\"b.exe\"\r\n"));

  // Python's email package reads both names back as they were.
  std::string names = dir / "names.txt";
  // The script prints the names joined by "|", a character neither name contains, and leaves out
  // message parts without a filename.
  std::string py =
      "python3 -c \"import email,sys\nm=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
      "print('|'.join(p.get_filename() for p in m.walk() if p.get_filename()))\" " +
      Quoted(enc) + " > " + Quoted(names);
  ASSERT_EQ(std::system(py.c_str()), 0);
  EXPECT_EQ(ReadFile(names), "a.txt\"; filename=\"b.exe|back\\slash.txt\n");
  // And so does korv32 itself.
  r = Run({"/D", enc, dir / "back/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "back/a.txt\"; filename=\"b.exe"), "tricky\n");
}

TEST_F(CliConventions, InvisibleAndBidiControlsLeaveNames) {
  // Written by hand: the raw UTF-8 name as an old mailer would put it.
  std::string eml = dir.Write(
      "in/bidi.eml",
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: application/octet-stream; name=\"inv\xE2\x80\xAEgpj.exe\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\neA==\r\n--b\r\n"
      "Content-Type: application/octet-stream; name=\"c1\xC2\x85\xC2\x9Fx\xE2\x81\xA6.txt\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\neQ==\r\n--b--\r\n");
  RunResult r = Run({"/D", eml, out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Tree(out, TreeOf::Entries), (std::set<std::string>{"invgpj.exe", "c1x.txt"}));
}

}  // namespace
}  // namespace korv::test
