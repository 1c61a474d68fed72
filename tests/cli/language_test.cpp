// SPDX-License-Identifier: MIT
// The terminal in the user's language: under LANG=de_DE.UTF-8 its messages,
// the core's messages and the C library's error texts come out in German,
// with the names and paths in them as they are; the list of written files on
// stdout stays the same in every language.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "run_korv.h"

namespace korv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kGerman = {"LANG=de_DE.UTF-8",
                                          "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};
const std::vector<std::string> kPlain = {"LANG=C", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};

class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (de == nullptr)
      GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (locale-gen de_DE.UTF-8)";
    freelocale(de);
    const std::string binary = KorvBinary();
    const std::string catalogue =
        binary.substr(0, binary.rfind('/')) + "/share/locale/de/LC_MESSAGES/korvane32.mo";
    if (!std::filesystem::exists(catalogue))
      GTEST_SKIP() << "built without the catalogues (msgfmt, package gettext)";
  }
  ScratchDir dir;
};

TEST_F(Language, GermanMessagesKeepNamesAndTheFileList) {
  const std::string uue = dir.Write("a.uue", "begin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
  const std::string junk = dir.Write("plain.txt", "nothing encoded here\n");
  struct Case {
    std::vector<std::string> args;  // the output directory follows
    std::vector<std::string> germanSays, plainSays;
  };
  const Case cases[] = {
    // A message of the core: its fixed lines translated, the name kept.
    {{"/D", junk},
     {"korv32: Fehler: Keine Kopfangaben einer kodierten Datei gefunden:\n  plain.txt\n",
      "Dekodieren beendet! Keine Datei geschrieben, 1 Eingabe ohne Anhänge\n"},
     {"korv32: Error: Unable to find file header info:\n  plain.txt\n",
      "Decode Operation Ended! No file written, 1 input without attachments\n"}},
    // The summary line: its lead and each count with its words; the note
    // for the input without a section: its lead translated, the path kept.
    {{"/D", uue, junk},
     {"korv32: kein Anhang in " + junk + "\n",
      "korv32: Dekodieren abgeschlossen! 1 Datei geschrieben, 1 Eingabe ohne Anhänge\n"},
     {"korv32: no attachment in " + junk + "\n",
      "korv32: Decode Operation Completed! 1 file written, 1 input without attachments\n"}},
    // A refusal of the standard streams, and the command-line error of the core.
    {{"/D", "-", "-"},
     {"korv32: die Standardeingabe kann nur einmal gelesen werden\n"},
     {"korv32: standard input can be read only once\n"}},
    {{"plain.txt"},
     {"korv32: Fehler in den Befehlszeilenargumenten!\n"},
     {"korv32: Error in command line arguments!\n"}},
  // A mailbox's note: the address kept, the reason translated.
#if KORV_WITH_IMAP
    {{"/D", "imaps://u@/INBOX"},
     {"korv32: imaps://u@/INBOX: die URL nennt keinen Server\n"},
     {"korv32: imaps://u@/INBOX: the URL names no server\n"}},
#else
    {{"/D", "imaps://u@/INBOX"},
     {"korv32: imaps://u@/INBOX: dieses korv32 wurde ohne IMAP (libcurl) gebaut\n"},
     {"korv32: imaps://u@/INBOX: this korv32 was built without IMAP (libcurl)\n"}},
#endif
    // The terminal's own text.
    {{"--no-such-option"},
     {"»korv32 --help« gibt weitere Auskunft.\n"},
     {"Try 'korv32 --help' for more information.\n"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto run = [&](const std::vector<std::string>& env, const char* lang) {
      std::vector<std::string> args = c.args;
      const std::string out = dir / (std::to_string(n) + lang + "/");
      if (args[0] == "/D") args.push_back(out);
      return std::make_pair(RunKorv(args, "/dev/null", env), out);
    };
    const auto [de, deOut] = run(kGerman, "de");
    const auto [plain, plainOut] = run(kPlain, "c");
    ++n;
    for (const std::string& s : c.germanSays) EXPECT_THAT(de.err, HasSubstr(s));
    for (const std::string& s : c.plainSays) EXPECT_THAT(plain.err, HasSubstr(s));
    EXPECT_THAT(de.err, Not(HasSubstr(c.plainSays.back())));
    EXPECT_EQ(de.status, plain.status);
    // The list of written files does not change with the language.
    std::string list = de.out;
    for (std::size_t at; (at = list.find(deOut)) != std::string::npos;)
      list.replace(at, deOut.size(), plainOut);
    EXPECT_EQ(list, plain.out);
    if (c.args.size() == 3 && c.args[1] == uue) {
      EXPECT_EQ(ReadFile(deOut + "hello.txt"), "hello\n");
    }
  }
}

// --help in German names every switch and option the English one does.
TEST_F(Language, HelpIsGermanWithEverySwitch) {
  const RunResult de = RunKorv({"--help"}, "/dev/null", kGerman);
  const RunResult plain = RunKorv({"--help"}, "/dev/null", kPlain);
  EXPECT_THAT(de.out, ::testing::StartsWith("Aufruf: korv32 SCHALTER DATEIMUSTER"));
  EXPECT_THAT(de.out, HasSubstr("\nOptionen:\n"));
  auto switches = [](const std::string& text) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = text.find("\n  ", at)) != std::string::npos) {
      at += 3;
      if (text[at] == '-' || text[at] == '/')
        found.push_back(text.substr(at, text.find(' ', at) - at));
    }
    return found;
  };
  EXPECT_EQ(switches(de.out), switches(plain.out));
  EXPECT_GT(switches(plain.out).size(), 20u);
}

// The C library's own texts follow the language too: a full device.
TEST_F(Language, SystemErrorTextsAreGerman) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not there";
  const std::string errPath = dir / "err";
  const pid_t pid = Spawn({"--version"}, errPath, [] {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
  });
  EXPECT_EQ(Wait(pid), 1);
  // glibc's German for ENOSPC, from its own catalogue (libc-l10n).
  if (!std::filesystem::exists("/usr/share/locale/de/LC_MESSAGES/libc.mo"))
    GTEST_SKIP() << "the C library's German messages are not installed (libc-l10n)";
  EXPECT_EQ(ReadFile(errPath),
            "korv32: Schreibfehler: Auf dem Gerät ist kein Speicherplatz mehr verfügbar\n");
}

}  // namespace
}  // namespace korv::test
