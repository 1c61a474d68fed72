// SPDX-License-Identifier: MIT
#include "codecs/quoted_printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/qp_kernels.h"
#include "std_codecs_support.h"
#include "support/kernel_levels.h"

namespace korv::test {
namespace {

// Runs the quoted-printable decoder over texts in memory and compares the bytes it writes and the
// input position it stops at. Decode wires up a fresh host, input and output for each call, so
// calls share no state; the enclosing-boundary test does this by hand because Decode takes no
// enclosing list. The last test lets Python build and decode a mail and takes its result as the
// expected bytes.
struct QpRun {
  std::string bytes;
  uint64_t end = 0;
};

QpRun Decode(const std::string& text, const std::string& boundary,
             std::size_t bufferSize = TextInput::kDefaultBufferSize,
             QpInputEnd end = QpInputEnd::BodyEnd) {
  Rig rig;
  TextInput in(bufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  DecodeQuotedPrintable(in, out, boundary, rig.host, end);
  return {out.bytes, in.Tell()};
}

TEST(QuotedPrintable, DecodesTheRulesOfTheEncoding) {
  struct Case {
    const char* name;
    std::string body;
    std::string bytes;
  } cases[] = {
      {"hex either case", "=41=4a=4A=00\r\n", std::string("AJJ\0", 4)},
      {"soft break", "long=\r\nline\r\n", "longline"},
      {"soft break with transport blanks", "long= \t\r\nline\n", "longline"},
      {"trailing blanks dropped", "text  \t\r\nnext\r\n", "text\nnext"},
      {"CR LF hard breaks give LF", "a\r\n\r\nb=0D=0A\r\nc\r\n", "a\n\nb\r\n\nc"},
      {"blanks inside kept", "a \t b\n", "a \t b"},
      {"LF line ends kept", "a\nb\n\nc\n", "a\nb\n\nc"},
      {"lone = kept", "a=zz b=4 c=\x01\n", "a=zz b=4 c=\x01"},
      {"= and blank then text", "a= b\n", "a= b"},
      {"first digit at line end", "a=4\nb\n", "a=4\nb"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : kBufferSizes) {
      QpRun run = Decode(c.body + "--b--\r\n", "b", buffer);
      EXPECT_EQ(run.bytes, c.bytes) << c.name << " at buffer " << buffer;
    }
  }
}

TEST(QuotedPrintable, OnlyTheBoundaryEndsTheBody) {
  std::string body = "--- a/x.c\r\n+++ b/x.c\r\n--not the boundary\r\n--bb\r\n";
  QpRun run = Decode(body + "--b \r\nContent-Type: text/plain\r\n", "b");
  EXPECT_EQ(run.bytes, "--- a/x.c\n+++ b/x.c\n--not the boundary\n--bb");
  EXPECT_EQ(run.end, body.size() + 6) << "the boundary line is consumed";
  EXPECT_EQ(Decode("a\r\n--b\r\n", "").bytes, "a\n--b\n")
      << "without a boundary the body runs to the end";
  EXPECT_EQ(Decode("a=41", "").bytes, "aA");
  EXPECT_EQ(Decode("a=\r\n", "").bytes, "a");
  // Where the closing boundary is missing, the input's end stands in for it.
  constexpr auto kMissing = QpInputEnd::MissingBoundary;
  const std::size_t size = TextInput::kDefaultBufferSize;
  EXPECT_EQ(Decode("a\r\n=F5\r\n", "b", size, kMissing).bytes, "a\n\xF5");
  EXPECT_EQ(Decode("a\n\n", "b", size, kMissing).bytes, "a\n");
  EXPECT_EQ(Decode("a", "b", size, kMissing).bytes, "a");
}

// An inner body that never closes: the boundary of the body around it ends
// the part, and nothing else that starts with "--" does.
TEST(QuotedPrintable, TheBoundaryOfAnEnclosingBodyEndsItToo) {
  Rig rig;
  const std::string text = "x=3D1\n--OUTER-not\n--OUTER\nnext part\n";
  TextInput in(TextInput::kDefaultBufferSize);
  in.Attach(std::make_unique<MemorySource>(text));
  MemoryOutput out;
  const std::vector<std::string> enclosing = {"OUTER", "INNER"};
  DecodeQuotedPrintable(in, out, "INNER", rig.host, QpInputEnd::BodyEnd, enclosing);
  EXPECT_EQ(out.bytes, "x=1\n--OUTER-not");
  EXPECT_EQ(in.Tell(), text.find("next")) << "the boundary line is consumed";
}

// Text made of the characters the decoder treats apart: "=", hex digits of
// both cases, blanks and tabs (also in runs past what is held), CR, LF, and
// plain letters, with lines around the vector widths and past one piece.
std::string QpLikeText(std::size_t n, uint32_t seed) {
  const std::string noise = RandomBytes(n, seed);
  static const char* const kBits[] = {"=",     "=4",  "=41", "=e9", "=Ff",  "=\r\n",
                                      "=  \n", "= x", " ",   "\t",  "  \t", "\n",
                                      "\r\n",  "\r",  "a",   "Z",   "=0",   "=g1"};
  std::string text;
  for (std::size_t i = 0; text.size() < n; ++i) {
    const auto pick = static_cast<unsigned char>(noise[i % noise.size()]);
    if (pick < 100) {
      text.append(pick % 40, static_cast<char>('a' + pick % 26));
    } else if (pick < 104) {
      text.append(pick == 100 ? 300 : 250 + pick % 10, pick % 2 ? ' ' : '\t');
    } else if (pick < 106) {
      text.append(pick == 104 ? 4100 : 4090, 'q');  // lines longer than one piece
    } else {
      text += kBits[pick % (sizeof kBits / sizeof kBits[0])];
    }
  }
  return text;
}

// The vector step against the scalar one: every length around the vector
// widths, an "=" (whole escape or not) at every place, with nothing or
// escapes to be read after the characters (they are no part of them).
TEST(QpKernels, EveryLevelGivesTheScalarStep) {
  const QpRunsFn scalar = QpRunsFor(KernelLevel::Scalar);
  const std::string text = QpLikeText(3000, 8);
  for (KernelLevel level : KernelLevels()) {
    const QpRunsFn runs = QpRunsFor(level);
    for (std::size_t n = 0; n <= 100; ++n) {
      for (std::size_t eq = 0; eq <= n; ++eq) {
        for (const char* escape : {"=3D", "=3", "=x1", "=A"}) {
          for (std::size_t over : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
            std::string src(n, 'p');
            src.replace(eq, std::string::npos, std::string(escape).substr(0, n - eq));
            if (src.size() < n) src.resize(n, 'k');
            // Read past the span only as far as allowed (a buffer of its own
            // ends there), whose bytes would decode if they counted.
            std::vector<char> in(src.begin(), src.end());
            for (std::size_t k = 0; k < over; ++k) in.push_back("=41"[k % 3]);
            const std::size_t room = n + kQpSlack;
            std::string want(room + 1, '\xEE'), got(room + 1, '\xEE');
            std::size_t wantMade = 0, gotMade = 0;
            const std::size_t stop = scalar(in.data(), n, over, want.data(), wantMade);
            ASSERT_EQ(runs(in.data(), n, over, got.data(), gotMade), stop)
                << KernelLevelName(level) << " length " << n << " escape at " << eq << " over "
                << over;
            ASSERT_EQ(gotMade, wantMade);
            ASSERT_EQ(got.substr(0, gotMade), want.substr(0, wantMade));
            ASSERT_EQ(got[room], '\xEE') << "nothing written past the slack";
          }
        }
      }
    }
    for (std::size_t from = 0; from + 200 <= text.size(); from += 37) {
      std::string want(200 + kQpSlack, 0), got(200 + kQpSlack, 0);
      std::size_t wantMade = 0, gotMade = 0;
      const std::size_t over = text.size() - from - 200;
      ASSERT_EQ(runs(text.data() + from, 200, over, got.data(), gotMade),
                scalar(text.data() + from, 200, over, want.data(), wantMade));
      ASSERT_EQ(got.substr(0, gotMade), want.substr(0, wantMade));
    }
  }
}

// The whole decoder at every level gives the bytes, and leaves the input
// where, the one-character-at-a-time form does, in small and large buffers.
TEST(QuotedPrintable, EveryLevelGivesTheScalarBytes) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string text = QpLikeText(seed == 1 ? 60000 : 9000, seed) + "\n--b\nafter\n";
    for (std::size_t buffer : {std::size_t{7}, std::size_t{4096}, TextInput::kDefaultBufferSize}) {
      auto run = [&](KernelLevel level) {
        Rig rig;
        TextInput in(buffer);
        in.Attach(std::make_unique<MemorySource>(text));
        MemoryOutput out;
        DecodeQuotedPrintableAt(level, in, out, "b", rig.host, QpInputEnd::BodyEnd, {});
        return QpRun{out.bytes, in.Tell()};
      };
      const QpRun want = run(KernelLevel::Scalar);
      for (KernelLevel level : KernelLevels()) {
        const QpRun got = run(level);
        ASSERT_TRUE(SameBytes(got.bytes, want.bytes))
            << KernelLevelName(level) << " seed " << seed << " buffer " << buffer;
        ASSERT_EQ(got.end, want.end);
      }
    }
  }
}

TEST(QuotedPrintable, GivesWhatPythonsEmailPackageGives) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  ScratchDir dir;
  ASSERT_TRUE(dir.Ok());
  // Text with long lines, trailing blanks, tabs, "=", 8-bit bytes and both line
  // ends, in a message written with CR LF: Python, reading the file as a mail
  // reader does, gives LF for every hard line break, and so do we.
  std::string data;
  for (int i = 0; i < 300; ++i) {
    data += "line " + std::to_string(i) + " = caf\xC3\xA9 \t";
    data.append(static_cast<std::size_t>(i % 97), i % 2 ? 'x' : ' ');
    data += i % 3 ? "\r\n" : "\n";
  }
  data += std::string("\x00\x01\xFF tail", 8);
  WriteFile(dir / "data.bin", data);
  const char* script =
      "import email, email.message, email.policy, sys\n"
      "m = email.message.EmailMessage()\n"
      "m.set_content('body')\n"
      "d = open('data.bin','rb').read()\n"
      "m.add_attachment(d, maintype='text', subtype='plain', cte='quoted-printable',"
      " filename='data.txt')\n"
      "open('mail.eml','wb').write(m.as_bytes(policy=email.policy.SMTP))\n"
      "p = [x for x in email.message_from_binary_file(open('mail.eml','rb')).walk()"
      " if x.get_filename()][0]\n"
      "open('python.bin','wb').write(p.get_payload(decode=True))\n"
      "open('boundary','w').write(email.message_from_bytes(open('mail.eml','rb').read())"
      ".get_boundary())\n";
  WriteFile(dir / "make.py", script);
  ASSERT_TRUE(RunIn(dir, "python3 make.py"));
  std::string mail = ReadFile(dir / "mail.eml");
  std::string boundary = ReadFile(dir / "boundary");
  // The body of the attachment starts after the blank line that ends its headers.
  std::size_t part = mail.find("filename=\"data.txt\"");
  ASSERT_NE(part, std::string::npos);
  std::size_t body = mail.find("\r\n\r\n", part) + 4;
  QpRun run = Decode(mail.substr(body), boundary);
  EXPECT_TRUE(SameBytes(run.bytes, ReadFile(dir / "python.bin")));
}

}  // namespace
}  // namespace korv::test
