// SPDX-License-Identifier: MIT
#include "encode/envelope.h"

#include <gtest/gtest.h>

#include <memory>

#include "codecs/base64.h"
#include "host/codec_host.h"
#include "support/scripted_host.h"

namespace korv {
namespace {

using test::ScriptedHost;

TEST(MakeBoundary, TimeDigitsThenNumberFromFourGeneratorValues) {
  // Expected values worked out independently from the generator's recurrence.
  struct Case {
    uint32_t seed;
    LocalTime time;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {1, {2024, 3, 5, 14, 15, 22}, "202403051415221204251032", "202403051415221871036046"},
      {12345, {1999, 12, 31, 23, 59, 59}, "199912312359592887251351", nullptr},
      // Minutes and seconds both 0: the number is 0 whatever the generator gives.
      {7, {2024, 1, 2, 3, 0, 0}, "202401020300000", "202401020300000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Random random(c.seed);
    FixedClock clock(c.time);
    EXPECT_EQ(MakeBoundary(random, clock), c.first);
    // Two boundaries in the same second share the time digits but not the number.
    if (c.second) {
      EXPECT_EQ(MakeBoundary(random, clock), c.second);
    }
  }
}

TEST(Envelope, OneBase64FileAsInTheExample) {
  const std::string boundary = "20240305141522987654321";
  MemoryOutput out;
  ASSERT_TRUE(WriteMimeHeader(out, boundary));
  ASSERT_TRUE(WritePartHeaders(out, boundary, "a.zip", CodeFormat::MIME));
  BinaryInput input;
  input.Attach(std::make_unique<MemorySource>("PK\x03\x04zip"));
  ScriptedHost host;
  RunState state;
  CodecHost codecHost(host, state);
  EncodeBase64(input, out, codecHost);
  ASSERT_TRUE(WriteClosingBoundary(out, boundary));
  EXPECT_EQ(out.bytes,
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"qz20240305141522987654321\"\r\n"
            "\r\n"
            "--qz20240305141522987654321\r\n"
            "Content-Type: application/octet-stream; name=\"a.zip\"\r\n"
            "Content-Transfer-Encoding: Base64\r\n"
            "Content-Disposition: attachment; filename=\"a.zip\"\r\n"
            "\r\n"
            "UEsDBHppcA==\r\n"
            "\r\n"
            "--qz20240305141522987654321--\r\n");
}

TEST(Envelope, PartHeadersPerFormat) {
  struct Case {
    CodeFormat format;
    const char* type;
    const char* encodingLine;
  };
  const Case cases[] = {
      {CodeFormat::MIME, "application/octet-stream", "Content-Transfer-Encoding: Base64"},
      {CodeFormat::UU, "application/octet-stream", "Content-Transfer-Encoding: X-uuencode"},
      {CodeFormat::XX, "application/octet-stream", "Content-Transfer-Encoding: X-xxencode"},
      {CodeFormat::BtoA, "application/octet-stream", "Content-Transfer-Encoding: X-btoa"},
      // BinHex: its own type and a description instead of a transfer encoding.
      {CodeFormat::BinHex, "application/mac-binhex40",
       "Content-Description: \"BinHex encoded by Korvane32 v4.0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encodingLine);
    MemoryOutput out;
    ASSERT_TRUE(WritePartHeaders(out, "B", "my file.bin", c.format));
    EXPECT_EQ(out.bytes,
              std::string("--qzB\r\nContent-Type: ") + c.type + "; name=\"my file.bin\"\r\n" +
                  c.encodingLine +
                  "\r\nContent-Disposition: attachment; filename=\"my file.bin\"\r\n\r\n");
  }
}

// A name beyond ASCII goes as encoded words in the type's name and as RFC
// 2231 sections in the disposition, each cut between two characters.
TEST(Envelope, NamesBeyondAsciiAreEncoded) {
  const std::pair<std::string, std::string> cases[] = {
      {"Grüße.pdf",
       "name=\"=?UTF-8?B?R3LDvMOfZS5wZGY=?=\"\r\nContent-Transfer-Encoding: Base64\r\n"
       "Content-Disposition: attachment;\r\n filename*=UTF-8''Gr%C3%BC%C3%9Fe.pdf\r\n\r\n"},
      {"Ü" + std::string(70, 'x') + ".zip",
       "name=\"=?UTF-8?B?w5x4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4?= "
       "=?UTF-8?B?eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4LnppcA==?=\"\r\n"
       "Content-Transfer-Encoding: Base64\r\nContent-Disposition: attachment;\r\n"
       " filename*0*=UTF-8''%C3%9Cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;\r\n "
       "filename*1*=xxxxxxxxxxxxxxxx.zip\r\n\r\n"},
      // "é" would straddle the end of the first word: it opens the second.
      {std::string(44, 'x') + "é.txt",
       "name=\"=?UTF-8?B?eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHg=?= "
       "=?UTF-8?B?w6kudHh0?=\"\r\nContent-Transfer-Encoding: Base64\r\n"
       "Content-Disposition: attachment;\r\n "
       "filename*=UTF-8''xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx%C3%A9.txt\r\n\r\n"},
  };
  for (const auto& [name, rest] : cases) {
    MemoryOutput out;
    ASSERT_TRUE(WritePartHeaders(out, "B", name, CodeFormat::MIME));
    EXPECT_EQ(out.bytes, "--qzB\r\nContent-Type: application/octet-stream; " + rest);
  }
}

}  // namespace
}  // namespace korv
