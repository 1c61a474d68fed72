// SPDX-License-Identifier: MIT
#include "decode/safe_name.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace korv {
namespace {

TEST(SafeFileName, KeepsOnlyAPlainLastComponent) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a.bin", "a.bin"},
      {"../../x", "x"},
      {"/etc/passwd", "passwd"},
      {"a\\..\\b", "b"},
      {"C:\\Users\\me\\x.txt", "x.txt"},
      {"..", ""},
      {".", ""},
      {"x/..", ""},
      {"..\x01", ""},  // a control character cannot hide a ".."
      {"...", "..."},  // an ordinary name on Linux
      {".hidden", ".hidden"},
      {"dir/", ""},
      {" ", ""},
      {"  a b  ", "a b"},
      {"\x1b[31mred\x7f", "[31mred"},
      {std::string("a\0b\tc", 5), "abc"},
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
      {"", ""},
      // C1 and bidi controls go; their neighbours in the code chart stay.
      {"evil\xE2\x80\xAEgpj.exe", "evilgpj.exe"},
      {"a\xC2\x85"
       "b\xC2\x9F",
       "ab"},
      {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\xAA", "x"},
      {"\xC2\xA0"
       "a\xE2\x80\xAF"
       "b\xE2\x81\xA5",
       "\xC2\xA0"
       "a\xE2\x80\xAF"
       "b\xE2\x81\xA5"},
      {"..\xE2\x80\xAE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.want) << c.in;
}

// A name that is no UTF-8 is read in the set names were written in before it.
TEST(SafeFileName, ReadsANameThatIsNoUtf8InItsOlderSet) {
  const std::tuple<std::string, const char*, std::string> cases[] = {
      {"L\xF6sung.doc", "windows-1252", "Lösung.doc"},
      {"\x93quoted\x94 \x80.txt", "windows-1252", "“quoted” €.txt"},
      {"R\x8Esum\x8E.txt", "macintosh", "Résumé.txt"},
      // Not UTF-8: an overlong form, a surrogate, a character cut off.
      {"a\xC0\xAF", "windows-1252", "aÀ¯"},
      {"\xED\xA0\x80", "windows-1252", "í\xC2\xA0€"},
      {"x\xE2\x82", "windows-1252", "xâ‚"},
      // UTF-8 stays as it is, whatever the older set.
      {"\xF0\x9F\x98\x80 caf\xC3\xA9", "macintosh", "\xF0\x9F\x98\x80 caf\xC3\xA9"},
  };
  for (const auto& [in, set, want] : cases) EXPECT_EQ(SafeFileName(in, set), want) << in;
}

TEST(SafeFileName, CapsLengthOnACharacterBoundary) {
  EXPECT_EQ(SafeFileName(std::string(300, 'a')), std::string(kMaxSafeNameBytes, 'a'));
  // A two-byte character that would straddle the cap is dropped whole.
  std::string utf8 = std::string(254, 'a') + "\xC3\xA9" + "zz";
  EXPECT_EQ(SafeFileName(utf8), std::string(254, 'a'));
  // Blanks left at the cut are trimmed.
  EXPECT_EQ(SafeFileName(std::string(250, 'a') + std::string(10, ' ') + "b"),
            std::string(250, 'a'));
}

TEST(SafeFileName, CapKeepsAShortExtension) {
  EXPECT_EQ(SafeFileName(std::string(300, 'a') + ".pdf"), std::string(251, 'a') + ".pdf");
  // The stem is cut on a character boundary too.
  std::string utf8 = std::string(251, 'a') + "\xC3\xA9" + "zz.tar.gz";
  EXPECT_EQ(SafeFileName(utf8), std::string(251, 'a') + ".gz");
  // What follows a dot far back is no extension: the name is cut as it stands.
  std::string longTail = "a." + std::string(300, 'b');
  EXPECT_EQ(SafeFileName(longTail), longTail.substr(0, kMaxSafeNameBytes));
}

}  // namespace
}  // namespace korv
