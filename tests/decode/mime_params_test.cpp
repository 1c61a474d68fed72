// SPDX-License-Identifier: MIT
// Parameter values as MIME writes them, extended and encoded names, and the
// header block of a part, by the cases that went wrong in real mail.
#include "decode/mime_params.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "decode/encoded_words.h"
#include "decode/mime_charset.h"
#include "decode/mime_part_header.h"

namespace korv {
namespace {

struct ParamCase {
  const char* field;
  const char* param;
  std::optional<std::string> want;
};

TEST(ParamValue, ReadsWhatMailersWrite) {
  const ParamCase cases[] = {
      {"application/pdf; filename=\"test.pdf\"; name=\"test.pdf\"", "filename", "test.pdf"},
      {"x; name=\"test.bin\"; charset=\"us-ascii\"", "name", "test.bin"},
      {"x; name=dingus.gif; x-unix-mode=0644", "name", "dingus.gif"},
      {"x; name=clock.bmp,69c", "name", "clock.bmp"},
      {"x; name=a.bin x=1", "name", "a.bin"},
      {"x; name=My File.pdf", "name", "My File.pdf"},  // unquoted, as some scripts write
      {"x; name=My  File.pdf ; size=3", "name", "My  File.pdf"},
      {"x; name=a.pdf (a comment)", "name", "a.pdf"},
      {"x; name==?UTF-8?Q?a?= =?UTF-8?Q?b.txt?=", "name", "ab.txt"},
      {"x; name = \"a;b \\\"c\\\".bin\"", "name", "a;b \"c\".bin"},
      {"x; NAME=\"C:\\dir\\a.bin\"", "name", "C:\\dir\\a.bin"},  // lone backslashes stay
      {"x; name=\"unclosed", "name", "unclosed"},
      {"filename=\"no type.gif\"", "filename", "no type.gif"},
      {"x; name=", "name", ""},
      {"x; other=1", "name", std::nullopt},
      {"x; foo ;; = ; name=a", "name", "a"},
      // Extended values, in any order of sections, and winning over a plain one.
      {"x; filename*=utf-8''Gr%C3%BC%C3%9Fe.pdf", "filename", "Grüße.pdf"},
      {"x; filename*=iso-8859-1'de'Gr%FC%DFe.pdf; filename=\"x.pdf\"", "filename", "Grüße.pdf"},
      {"x; name*1*=%C3%BC.txt; name*0*=UTF-8''a%20; name*2=\"!\"", "name", "a ü.txt!"},
      {"x; name*0=\"plain \"; name*1=part; name*3=lost", "name", "plain part"},
      {"x; name*=utf-8''100%", "name", "100%"},
      {"x; name*=%41", "name", "A"},  // no character set given
      // Encoded words split over plain sections, as Jakarta Mail writes a long name;
      // in %-coded sections they are text.
      {"x; filename*0=\"=?UTF-8?Q?=C3=9Cber-a\"; filename*1=\"a?= =?UTF-8?Q?b.zip?=\"", "filename",
       "Über-aab.zip"},
      {"x; name*0*=''=?UTF-8?Q?a?=", "name", "=?UTF-8?Q?a?="},
      // Encoded words in a plain value.
      {"x; name=\"=?UTF-8?B?w6lsw6h2ZS5wZGY=?=\"", "name", "élève.pdf"},
      {"x; name=\"=?iso-8859-1?q?Gr=FC=DFe?= =?ISO-8859-1?Q?_2.txt?=\"", "name", "Grüße 2.txt"},
      {"x; name=\"=?windows-1252?Q?=80uro?=\"", "name", "€uro"},
      {"x; name=\"Größe.txt\"", "name", "Größe.txt"},  // raw 8-bit stays
  };
  for (const ParamCase& c : cases) {
    EXPECT_EQ(ParamValue(ParseMimeField(c.field), c.param), c.want) << c.field;
  }
}

TEST(DecodeEncodedWords, KeepsWhatDoesNotDecode) {
  const std::pair<const char*, const char*> cases[] = {
      {"a =?UTF-8?Q?b?= c", "a b c"},            // blanks next to text stay
      {"=?UTF-8?Q?a?=  \t=?UTF-8?Q?b?=", "ab"},  // blanks between words go
      {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},    // unknown encoding
      {"=?UTF-8?B?w6!?=", "=?UTF-8?B?w6!?="},    // not Base64
      {"=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},    // no blanks inside a word
      {"=?UTF-8?Q?open", "=?UTF-8?Q?open"},      // never closed
      {"=??Q?a?=", "=??Q?a?="},                  // no character set
      {"=?UTF-8*en?Q?lang?=", "lang"},           // a language after the set
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecodeEncodedWords(in), want) << in;
}

// Words of one set are converted together, since a character may be cut
// between them; what can't be converted is replaced, and only that.
TEST(DecodeEncodedWords, ConvertsWordByWordReplacingOnlyWhatCantBe) {
  const std::pair<const char*, const char*> cases[] = {
      {"=?utf-8?B?5pel5pys?= =?x-unknown?Q?caf=E9.txt?=", "日本caf\uFFFD.txt"},
      {"=?X-UNKNOWN?B?9MXT1A==?=", "\uFFFD\uFFFD\uFFFD\uFFFD"},   // a set nobody knows
      {"=?gb2312?B?sai4?= =?gb2312?B?5srp?=.doc", "报告书.doc"},  // 告 cut between words
      {"=?shift_jis?Q?=95=F1=8D?= =?SHIFT_JIS?Q?=90=8F=91.xls?=", "報告書.xls"},
      {"=?utf-8?Q?=C3?= =?utf-8?Q?=BC.txt?=", "ü.txt"},
      {"=?utf-8?Q?a=FFb?=", "a\uFFFDb"},                      // no UTF-8
      {"=?utf-8?Q?=C3?= =?iso-8859-1?Q?=FC?=", "\uFFFDü"},    // sets differ: no joining
      {"=?gb2312?Q?=B1=A8?=x=?gb2312?Q?=B8?=", "报x\uFFFD"},  // text between: no joining
      {"=?euc-kr?Q?=BA=FF?=", "\uFFFD\uFFFD"},                // no text in the set
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecodeEncodedWords(in), want) << in;
}

TEST(AppendAsUtf8, SingleByteSets) {
  std::string out;
  AppendAsUtf8("ISO-8859-15", "\xA4\xE9", out);
  AppendAsUtf8("cp1252", "\x93\x81", out);
  AppendAsUtf8("US-ASCII", "\xFC", out);
  EXPECT_EQ(out, "€é“\xC2\x81ü");
}

// The sets of Chinese, Japanese, Korean and Cyrillic mail, by the names
// mailers give them; a label of a smaller set still reads its Windows set.
TEST(AppendAsUtf8, SetsOfOtherScripts) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"gb2312", "\xB1\xA8\xB8\xE6.doc", "报告.doc"},
      {"GB2312", "\x86\xB4.txt", "喆.txt"},  // GBK only
      {"big5", "\xB3\xF8\xA7i.doc", "報告.doc"},
      {"Shift_JIS", "\x95\xF1\x8D\x90\x8F\x91.xls", "報告書.xls"},
      {"shift_jis", "\xEE\xE0.txt", "髙.txt"},  // Microsoft's set only
      {"ISO-2022-JP", "\x1B$BJs9p=q\x1B(B.xls", "報告書.xls"},
      {"ks_c_5601-1987", "\xBA\xB8\xB0\xED\xBC\xAD.hwp", "보고서.hwp"},
      {"koi8-r", "\xEF\xD4\xDE\xA3\xD4.pdf", "Отчёт.pdf"},
      {"windows-1251", "\xCE\xF2\xF7\xB8\xF2.pdf", "Отчёт.pdf"},
      // Bytes that are no text in their set, and names that are no plain set
      // name, are kept as they came.
      {"gb2312", "\xB1.doc\xFF", "\xB1.doc\xFF"},
      {"ISO-2022-JP", "\x1B$BJ", "\x1B$BJ"},  // cut inside a character
      {"UTF-8//IGNORE",
       "a\xFF"
       "b",
       "a\xFF"
       "b"},
      {"../../gconv", "\xC1", "\xC1"},
  };
  for (const auto& [charset, bytes, want] : cases) {
    std::string out = ">";
    AppendAsUtf8(charset, bytes, out);
    EXPECT_EQ(out, std::string(">") + want) << charset;
  }
}

// Feeds header lines to a part header as the scanner does.
MimePartHeader HeaderOf(std::initializer_list<const char*> lines) {
  MimePartHeader h;
  for (const char* l : lines) {
    if (MimePartHeader::IsContinuation(l)) {
      h.AddContinuation(l);
    } else {
      EXPECT_TRUE(MimePartHeader::IsFieldLine(l)) << l;
      h.AddField(l);
    }
  }
  h.EndField();
  return h;
}

TEST(MimePartHeader, FieldsNamesAndAttachments) {
  EXPECT_FALSE(MimePartHeader::IsFieldLine("<meta name=\"viewport\" content=\"x\">"));
  EXPECT_FALSE(MimePartHeader::IsFieldLine(": no name"));
  EXPECT_TRUE(MimePartHeader::IsFieldLine("Subject : old style"));
  EXPECT_FALSE(MimePartHeader::IsContinuation(" \t\r"));

  MimePartHeader folded = HeaderOf({"Content-Type: image/GIF;", "\tname=\"a", " b.gif\"",
                                    "content-transfer-encoding: BASE64 (comment)"});
  EXPECT_TRUE(folded.IsBase64());
  EXPECT_EQ(folded.Type(), "image/gif");
  EXPECT_EQ(folded.Name(), "a b.gif");

  // The first of a field counts; filename before name; an empty one is none.
  MimePartHeader both = HeaderOf({"Content-Type: x/y; name=n.bin", "Content-Disposition: a;",
                                  " filename=f.bin", "Content-Disposition: b; filename=g.bin"});
  EXPECT_EQ(both.Name(), "f.bin");
  EXPECT_EQ(
      HeaderOf({"Content-Type: x/y; name=n.bin", "Content-Disposition: a; filename=\"\""}).Name(),
      "n.bin");

  EXPECT_FALSE(HeaderOf({"Content-Type: text/plain"}).IsUnnamedAttachment());
  EXPECT_FALSE(HeaderOf({"X-Other: 1"}).IsUnnamedAttachment());  // text by default
  EXPECT_TRUE(HeaderOf({"Content-Type: text/plain", "Content-Disposition: attachment"})
                  .IsUnnamedAttachment());
  EXPECT_TRUE(HeaderOf({"Content-Type: application/octet-stream"}).IsUnnamedAttachment());

  std::string id;
  uint32_t number = 0, total = 0;
  EXPECT_TRUE(HeaderOf({"Content-Type: message/partial; number=2; total=3;", "\tid=\"a@b\""})
                  .PartialParams(id, number, total));
  EXPECT_EQ(id, "a@b");
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(total, 3u);
  // Only the last part must give the total; part "0" is no part without it.
  total = 0;
  EXPECT_TRUE(
      HeaderOf({"Content-Type: message/partial; number=1; id=x"}).PartialParams(id, number, total));
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(total, 0u);
  EXPECT_FALSE(
      HeaderOf({"Content-Type: message/partial; number=0; id=x"}).PartialParams(id, number, total));
}

TEST(GeneratedName, FromTheType) {
  EXPECT_EQ(GeneratedName("image/gif"), "attachment.gif");
  EXPECT_EQ(GeneratedName("image/jpeg"), "attachment.jpg");
  EXPECT_EQ(GeneratedName("application/x-unknown"), "attachment.bin");
  EXPECT_EQ(GeneratedName(""), "attachment.bin");
}

}  // namespace
}  // namespace korv
