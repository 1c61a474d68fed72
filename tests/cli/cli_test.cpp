// SPDX-License-Identifier: MIT
// The terminal front end, run as the built program on files in a scratch
// directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "run_korv.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Prepares inputs in a scratch tree, runs the built program on them through RunKorv, and judges it
// by its exit status, its two output streams and the files it leaves behind. The usual path is a
// round trip: known bytes are encoded by an outside tool, by MakeEml or by the program itself,
// then decoded and compared. gtest builds a new fixture for each test, so no test sees another's
// files. Within one test the output directory lasts from run to run, and a test that decodes the
// same name again must clear it first.
class Cli : public ::testing::Test {
 protected:
  // A skip here returns before the directories are made, and gtest then doesn't run the test body.
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 is needed for the fixtures";
    fs::create_directories(in);
    fs::create_directories(out);
  }
  // Must stay declared before the two paths: members are initialized in declaration order, and
  // both initializers use it.
  ScratchDir dir;
  std::string in = dir / "in", out = dir / "out";
};

TEST_F(Cli, DecodesEveryAttachmentOfEveryMessage) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  std::string a = dir.Write("src/photo.jpg", RandomBytes(10000, 1));
  // Five bytes are no multiple of three, so their base64 is eight characters with one '=' of
  // padding at the end.
  std::string b = dir.Write("src/tiny.dat", RandomBytes(5, 2));
  std::string c = dir.Write("src/notes.txt", "line one\nline two\n");
  std::string d = dir.Write("src/empty.bin", "");
  // The command passes through a shell, hence the quoting. With -s mpack has its subject and
  // doesn't ask for one; -o writes the message to a file instead of mailing it.
  ASSERT_EQ(std::system(("mpack -s subj -o " + Quoted(in + "/1.eml") + " " + Quoted(a)).c_str()),
            0);
  ASSERT_EQ(std::system(("mpack -s subj -o " + Quoted(in + "/2.eml") + " " + Quoted(b)).c_str()),
            0);
  ASSERT_TRUE(MakeEml(in + "/3.eml", {c, d}));

  RunResult r = RunKorv({"/D", in + "/*.eml", out});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& src : {a, b, c, d})
    EXPECT_EQ(ReadFile(out + "/" + fs::path(src).filename().string()), ReadFile(src)) << src;
  EXPECT_THAT(r.out, HasSubstr(out + "/photo.jpg\n"));
  EXPECT_THAT(r.err, HasSubstr("Decode Operation Completed!"));

  // /NRES: nothing on stdout.
  fs::remove_all(out);
  // Starting again from an empty directory keeps the first run's photo.jpg from passing for the
  // second's, and from pushing the new file to another name.
  fs::create_directory(out);
  r = RunKorv({"/nd", "/NRES", in + "/1.eml", out + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(out + "/photo.jpg"), ReadFile(a));
}

TEST_F(Cli, ExitStatusesAndWhatIsSaid) {
  std::string good = dir.Write("good/a.bin", "payload");
  ASSERT_TRUE(MakeEml(in + "/good.eml", {good}));
  std::string plain = dir.Write("plain.txt", "no encoded data here\r\n");
  struct Case {
    std::vector<std::string> args;
    // In these rows 2 stands for a rejected command line, 1 for inputs that yield nothing to
    // decode, and 0 for success, help and version included.
    int status;
    std::string out;  // expected in stdout
    std::string err;  // expected in stderr
  } cases[] = {
      {{}, 2, "", "korv32: Error in command line arguments!\nTry 'korv32 --help'"},
      {{"--help"}, 0, "Usage: korv32", ""},
      {{"--version"}, 0, "korv32 (Korvane32) ", ""},
      {{"--bogus"}, 2, "", "unrecognized option '--bogus'"},
      {{"notes.txt"}, 2, "", "korv32: Error in command line arguments!\nTry 'korv32 --help'"},
      {{"/CF-U", "x"}, 2, "", "Error in command line arguments!"},
      {{"/D", dir / "*.none"}, 1, "", "korv32: no file matches '" + (dir / "*.none") + "'"},
      {{"/D", plain, out}, 1, "", "korv32: Error: Unable to find file header info:\n  plain.txt\n"},
      {{"/D", "/Pri-N", "--console", in + "/good.eml", out}, 0, "a.bin", ""},
  };
  // The checks are EXPECTs, so one failing row doesn't hide the others. Text is matched by
  // fragment: a row fixes only the part it quotes, not the whole output.
  for (const Case& c : cases) {
    RunResult r = RunKorv(c.args);
    // The first row has no arguments at all, so args[0] may be read only after this check.
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.out)) << what;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << what;
  }
}

// Inputs named relative to the working directory: each output beside its
// input, and every one listed as it was named, the first like the rest.
TEST_F(Cli, RelativeInputsListTheirOutputsAlike) {
  // UU data worked through: the length character '%' is 37 - 32 = 5. The eight characters after it
  // give six bytes, "hello" and a line feed, of which the length keeps the first five. The "`"
  // line has length zero and closes the data.
  dir.Write("a.uue", "begin 644 a.bin\n%:&5L;&\\*\n`\nend\n");
  dir.Write("b.uue", "begin 644 b.bin\n%:&5L;&\\*\n`\nend\n");
  RunResult r = RunKorv({"/D", "a.uue", "b.uue"}, "/dev/null", {}, dir.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared whole, so a path made absolute or given a leading "./" would fail too.
  EXPECT_EQ(r.out, "a.bin\nb.bin\n");
  EXPECT_EQ(ReadFile(dir / "a.bin"), "hello");
  EXPECT_EQ(ReadFile(dir / "b.bin"), "hello");
}

TEST_F(Cli, BadInputNeverWritesOutsideTheOutputDirectory) {
  std::string data = dir.Write("src/data.bin", RandomBytes(3000, 3));
  // The process id keeps a file left by another run from being taken for this one's.
  std::string absolute = "/tmp/korv-cli-absolute-" + std::to_string(::getpid()) + ".bin";
  // Each item is a source file, then '=' and the name the message gives it: one climbing upwards,
  // one absolute, one that is only "..", one with subdirectories.
  ASSERT_TRUE(MakeEml(in + "/names.eml", {data + "=../../escape.bin", data + "=" + absolute,
                                          data + "=..", data + "=sub/dir/inner.bin"}));
  std::string whole = ReadFile(in + "/names.eml");
  dir.Write("in/truncated.eml", whole.substr(0, whole.size() / 2));
  dir.Write("in/binary.eml", RandomBytes(20000, 4));
  dir.Write("in/empty.eml", "");
  // The output directory sits two levels down, so "../../" would still land in the scratch tree.
  std::string deep = dir / "a/b/out";
  fs::create_directories(deep);
  // Taken once the inputs and the output directory are in place, so whatever is new afterwards was
  // written by the program.
  std::set<std::string> before = Tree(dir.Path());

  RunResult r = RunKorv({"/D", in + "/*.eml", deep});
  // The status may be a failure, since some inputs are damaged on purpose; only death by a signal
  // is ruled out.
  EXPECT_NE(r.status, -1) << "died of a signal\n" << r.err;
  EXPECT_FALSE(fs::exists(absolute));
  for (const std::string& f : Tree(dir.Path()))
    if (!before.count(f)) {
      // Paths are relative to the scratch directory. Had "../../escape.bin" been followed from
      // a/b/out, it would show up here as a/escape.bin.
      EXPECT_TRUE(f.starts_with("a/b/out/")) << "written outside: " << f;
    }
  // Only the last part of a name survives: "../../escape.bin" is saved as escape.bin,
  // "sub/dir/inner.bin" as inner.bin.
  EXPECT_EQ(ReadFile(deep + "/escape.bin"), ReadFile(data));
  EXPECT_EQ(ReadFile(deep + "/inner.bin"), ReadFile(data));
}

TEST_F(Cli, QuestionsWithoutATerminalGetTheSafeAnswerAndSaySo) {
  std::string data = dir.Write("src/att.bin", RandomBytes(4000, 5));
  ASSERT_TRUE(MakeEml(in + "/m.eml", {data}));
  // Occupies the name the attachment will want, which forces the question. The answer expected
  // without a terminal is to keep this file and put " (1)" before the extension of the new one.
  std::string old = dir.Write("out/att.bin", "older file");

  RunResult r = RunKorv({"/D", in + "/m.eml", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(old), "older file");
  EXPECT_EQ(ReadFile(out + "/att (1).bin"), ReadFile(data));
  EXPECT_THAT(r.err, HasSubstr("Filename Modification...: File already exists!\n"
                               "korv32: " +
                               old + " exists: writing " + out + "/att (1).bin instead\n"));

  // Picking lines by hand needs a terminal: the file is passed over.
  r = RunKorv({"/DM", in + "/m.eml", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("manual line selection needs a terminal"));
}

TEST_F(Cli, MacTextIsConvertedIntoAPrivateCopyThatGoesAway) {
  if (!HaveTool("uuencode")) GTEST_SKIP() << "sharutils uuencode is not installed";
  std::string data = dir.Write("src/mac.bin", RandomBytes(2000, 6));
  std::string uue = in + "/mac.uue";
  ASSERT_EQ(
      std::system(
          ("uuencode " + Quoted(data) + " mac.bin | tr '\\n' '\\r' > " + Quoted(uue)).c_str()),
      0);
  std::string original = ReadFile(uue);
  std::string tmp = dir / "tmp";
  fs::create_directories(tmp);
  // The input directory can't be written (for a user without privileges);
  // the copy never goes there anyway.
  fs::permissions(in, fs::perms::owner_read | fs::perms::owner_exec);

  // The second row decodes into a directory the test never creates, so the program has to make it.
  // That also keeps the first row's mac.bin out of its way.
  struct Case {
    std::vector<std::string> args;
    std::string decoded;
  } cases[] = {
      {{"--verbose", "/D", uue, out}, out + "/mac.bin"},
      {{"--verbose", "--decode", uue, dir / "new/"}, dir / "new/mac.bin"},
  };
  for (const Case& c : cases) {
    RunResult r = RunKorv(c.args, "/dev/null", {"TMPDIR=" + tmp});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("korv32: Convert Text Format (Unix/Mac -->> PC)"));
    EXPECT_THAT(r.err, HasSubstr("not asked (no terminal): converting into a temporary copy, "
                                 "removed when done"));
    // Named after the input, not after the copy.
    EXPECT_THAT(r.err, HasSubstr("korv32: Decoding: mac.uue\n"));
    EXPECT_EQ(ReadFile(c.decoded), ReadFile(data));
    EXPECT_EQ(Tree(in), std::set<std::string>{"mac.uue"});
    EXPECT_EQ(ReadFile(uue), original);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the private copy was left behind";
    EXPECT_EQ(r.out, c.decoded + "\n");
  }
  // Entries can't be deleted from a directory without write permission, so it is given back for
  // whatever clears the tree. The loop uses only EXPECT, which doesn't leave the function, so a
  // failed check still gets here.
  fs::permissions(in, fs::perms::owner_all);
}

// A PC file given PC line ends twice (CR CR LF) is no Mac text: it is
// decoded as it stands, without the conversion, both as UU and as mail.
TEST_F(Cli, DoubledCrBeforeLfIsReadAsALineEnd) {
  if (!HaveTool("uuencode")) GTEST_SKIP() << "sharutils uuencode is not installed";
  std::string data = dir.Write("src/twice.bin", RandomBytes(3000, 8));
  std::string uue = in + "/twice.uue", eml = in + "/twice.eml";
  ASSERT_EQ(
      std::system(
          ("uuencode " + Quoted(data) + " twice.bin | sed 's/$/\\r\\r/' > " + Quoted(uue)).c_str()),
      0);
  ASSERT_TRUE(MakeEml(dir / "plain.eml", {data + "=mail.bin"}));
  // Strips any CRs already at the line end before adding two, so lines come out as CR CR LF
  // whether the message was written with LF or CR LF.
  ASSERT_EQ(
      std::system(
          ("sed 's/\\r*$/\\r\\r/' " + Quoted(dir / "plain.eml") + " > " + Quoted(eml)).c_str()),
      0);
  for (const char* mode : {"/D", "/FD"}) {
    // Not created again here: the program makes it from the argument with the trailing slash. Left
    // in place, it would make the second mode meet names already taken.
    fs::remove_all(out);
    RunResult r = RunKorv({mode, uue, eml, out + "/"});
    EXPECT_EQ(r.status, 0) << mode << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("Convert Text Format")));
    EXPECT_EQ(Tree(out), (std::set<std::string>{"twice.bin", "mail.bin"})) << mode;
    EXPECT_EQ(ReadFile(out + "/twice.bin"), ReadFile(data)) << mode;
    EXPECT_EQ(ReadFile(out + "/mail.bin"), ReadFile(data)) << mode;
  }
}

TEST_F(Cli, NamesAreShownEscapedNeverInterpreted) {
  std::string data = dir.Write("src/x.bin", "x");
  // The name holds a terminal sequence that sets the window title (ESC ]0; up to BEL) and U+202E,
  // which displays what follows from right to left: "gpj.eml" would read as "lme.jpg".
  std::string evil = in +
                     "/evil\x1b]0;owned\x07\xe2\x80\xae"
                     "gpj.eml";
  ASSERT_TRUE(MakeEml(evil, {data}));
  RunResult r = RunKorv({"--verbose", "/D", in + "/*.eml", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("evil\\e]0;owned\\x07\\u202Egpj.eml"));
  EXPECT_THAT(r.err, Not(HasSubstr("\x1b")));
  EXPECT_THAT(r.err, Not(HasSubstr("\xe2\x80\xae")));
}

// Names written before UTF-8, in the set their writer used: Windows-1252
// from a Windows UU encoder, a news poster and a mailer that put the name in
// raw, Mac OS Roman in BinHex. Each is saved under its name in UTF-8.
TEST_F(Cli, NamesInOlderSetsAreSavedInUtf8) {
  dir.Write("in/uu.txt", "begin 644 L\xF6sung.doc\n%:&5L;&\\*\n`\nend\n");
  // yEnc adds 42 to each byte, so this data line doesn't decode to "hello" ('h', 104, becomes 62).
  // Only the name is checked, and five characters agree with the stated size.
  dir.Write("in/yenc.txt", "=ybegin line=128 size=5 name=Caf\xE9 \x80.bin\nhello\n=yend size=5\n");
  // The literal is split after \x93 because a hex escape takes in every hex digit that follows,
  // and the 'B' of "Bericht" is one.
  dir.Write("in/mail.eml",
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
            "Content-Type: application/pdf; name=\"\x93"
            "Bericht\x94.pdf\"\n"
            "Content-Transfer-Encoding: base64\n\naGVsbG8K\n--b--\n");
  std::vector<std::string> inputs = {dir / "in/uu.txt", dir / "in/yenc.txt", dir / "in/mail.eml"};
  // In Windows-1252, 0xF6 is ö, 0xE9 é, 0x80 the euro sign, and 0x93 and 0x94 the curly quotes.
  // Latin-1 has control codes at the last three, so reading the names as Latin-1 would fail here.
  std::vector<std::string> want = {"Lösung.doc", "Café €.bin", "“Bericht”.pdf"};
  if (HaveTool("binhex")) {
    dir.Write("mac/R\x8Esum\x8E.txt", "hello\n");
    // The shell's R*.txt finds the file, whose name holds 0x8E, é in Mac OS Roman.
    ASSERT_EQ(std::system(("cd '" + dir / "mac" + "' && binhex -d R*.txt > ../in/mac.hqx").c_str()),
              0);
    inputs.push_back(dir / "in/mac.hqx");
    want.push_back("Résumé.txt");
  }
  for (const std::string& input : inputs) {
    RunResult r = RunKorv({"/D", input, out});
    EXPECT_EQ(r.status, 0) << input << "\n" << r.err;
  }
  for (const std::string& name : want) EXPECT_TRUE(fs::exists(out + "/" + name)) << name;
}

TEST_F(Cli, EncodedFilesDecodeBackToTheSameBytes) {
  std::string a = dir.Write("src/report.pdf", RandomBytes(7000, 7));
  std::string b = dir.Write("src/notes.txt", "some notes\n");
  std::string enc = dir / "enc/";
  fs::create_directories(enc);
  struct Case {
    const char* format;
    const char* ext;
  } cases[] = {{"/CF-M", ".mme"}, {"/CF-U", ".uue"}, {"/CF-X", ".xxe"},
               {"/CF-B", ".b2a"}, {"/CF-H", ".hqx"}, {"/CF-Y", ".yenc"}};
  for (const Case& c : cases) {
    // Each format decodes to the same report.pdf, so a result left from the previous round could
    // hide a failure or shift the new file to another name.
    fs::remove_all(out);
    fs::create_directories(out);
    RunResult r = RunKorv({"/E", c.format, a, enc});
    ASSERT_EQ(r.status, 0) << c.format << "\n" << r.err;
    // The format's extension replaces .pdf, as in report.uue. The decoder must therefore take the
    // name report.pdf from the encoded text, not from the file's own name.
    std::string encoded = enc + "report" + c.ext;
    ASSERT_TRUE(fs::exists(encoded)) << c.format;
    r = RunKorv({"/D", encoded, out});
    EXPECT_EQ(r.status, 0) << c.format << "\n" << r.err;
    EXPECT_EQ(ReadFile(out + "/report.pdf"), ReadFile(a)) << c.format;
  }
  // All into one file.
  RunResult r = RunKorv({"/ES", a, b, enc});
  // For the joint file only the exit status is checked; it is not decoded again.
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace korv::test
