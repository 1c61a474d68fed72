// SPDX-License-Identifier: MIT
// Decoding a 200 MB attachment keeps memory flat.
#include <gtest/gtest.h>

#include <cstdio>

#include "run_korv.h"

namespace korv::test {
namespace {

// Writes the message and prints the attachment's SHA-256.
constexpr const char* kMakeBig = R"PY(
import base64, hashlib, random, sys
rng = random.Random(42)
h = hashlib.sha256()
with open(sys.argv[1], 'wb') as f:
    f.write(b'From: a@example.org\r\nSubject: big\r\nMIME-Version: 1.0\r\n'
            b'Content-Type: multipart/mixed; boundary="b"\r\n\r\n--b\r\n'
            b'Content-Type: application/octet-stream; name="big.bin"\r\n'
            b'Content-Transfer-Encoding: base64\r\n'
            b'Content-Disposition: attachment; filename="big.bin"\r\n\r\n')
    for _ in range(200 * 16):
        chunk = rng.randbytes(57 * 1150)
        h.update(chunk)
        f.write(base64.encodebytes(chunk).replace(b'\n', b'\r\n'))
    f.write(b'\r\n--b--\r\n')
print(h.hexdigest())
)PY";

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST(CliSlow, TwoHundredMegabyteAttachmentInLittleMemory) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  if (!HaveTool("python3") || !HaveTool("sha256sum"))
    GTEST_SKIP() << "python3 and sha256sum needed";
  ScratchDir dir;
  std::string script = dir.Write("make_big.py", kMakeBig);
  std::string eml = dir / "big.eml", out = dir / "out/";
  std::filesystem::create_directories(out);
  std::string digest = Capture("python3 '" + script + "' '" + eml + "'");
  ASSERT_EQ(digest.size(), 64u);

  // What the program needs before it decodes anything (its code, the
  // sanitizers' tables) is measured on a message of one small attachment: the
  // 200 MB attachment may add only buffers to it, never the file.
  const std::string small =
      dir.Write("small.eml",
                "MIME-Version: 1.0\r\nContent-Type: application/octet-stream; "
                "name=\"small.bin\"\r\nContent-Transfer-Encoding: "
                "base64\r\n\r\nc21hbGw=\r\n");
  RunResult base = RunKorv({"/D", small, out});
  ASSERT_EQ(base.status, 0) << base.err;

  RunResult r = RunKorv({"/D", eml, out});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string got = Capture("sha256sum '" + out + "big.bin'").substr(0, 64);
  EXPECT_EQ(got, digest);
  const long growthKb = 8 * 1024;
  EXPECT_LT(r.peakRssKb - base.peakRssKb, growthKb)
      << "peak RSS " << r.peakRssKb << " kB, " << base.peakRssKb << " kB for a small file";
  std::printf("peak RSS decoding 200 MB: %ld kB (%ld kB for a small file)\n", r.peakRssKb,
              base.peakRssKb);
}

}  // namespace
}  // namespace korv::test
