// SPDX-License-Identifier: MIT
// Decoding a 200 MB attachment keeps memory flat; so do 300 MB encoded to
// standard output and decoded from standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "run_korv.h"
#include "support/random_bytes.h"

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

// Returns what the shell command prints, with trailing newlines and spaces removed so that a
// digest compares equal. A failed popen gives an empty string and the exit status is dropped, so
// callers judge by the text.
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

// Whether two files hold the same bytes, read a block at a time.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::string ba(1 << 20, '\0'), bb(1 << 20, '\0');
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || ba.compare(0, static_cast<std::size_t>(fa.gcount()), bb, 0,
                                                 static_cast<std::size_t>(fb.gcount())) != 0)
      return false;
  }
  return !fa && !fb;
}

// `encodeArgs` (ending in '-') into a pipe that this test reads and passes
// on into `decodeArgs` (reading '-'), both with $TMPDIR where nothing can be
// written. `firstWhileRunning` tells whether the first bytes came while the
// encoder was still at work.
struct Piped {
  RunResult encode, decode;
  bool firstWhileRunning = false;
  std::string encodeErr, decodeErr;
};

Piped EncodeIntoDecode(const ScratchDir& dir, const std::vector<std::string>& encodeArgs,
                       const std::vector<std::string>& decodeArgs) {
  struct IgnoreBrokenPipe {
    void (*old)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~IgnoreBrokenPipe() { ::signal(SIGPIPE, old); }
  } ignore;
  const std::vector<std::string> env = {"TMPDIR=" + (dir / "no-such-directory/")};
  Piped p;
  int a[2], b[2];
  if (::pipe2(a, O_CLOEXEC) != 0 || ::pipe2(b, O_CLOEXEC) != 0) return p;
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t enc = SpawnPiped(encodeArgs, null, a[1], dir / "encode.err", env);
  const pid_t dec = SpawnPiped(decodeArgs, b[0], null, dir / "decode.err", env);
  ::close(a[1]);
  ::close(b[0]);
  ::close(null);
  std::string block(1 << 16, '\0');
  bool first = true;
  for (ssize_t n; (n = ::read(a[0], block.data(), block.size())) > 0;) {
    if (first) {
      siginfo_t info{};
      p.firstWhileRunning =
          ::waitid(P_PID, static_cast<id_t>(enc), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == 0;
      first = false;
    }
    for (ssize_t at = 0; at < n;) {
      const ssize_t w = ::write(b[1], block.data() + at, static_cast<std::size_t>(n - at));
      if (w <= 0) break;
      at += w;
    }
  }
  ::close(a[0]);
  ::close(b[1]);
  p.encode = WaitWithUsage(enc);
  p.decode = WaitWithUsage(dec);
  p.encodeErr = ReadFile(dir / "encode.err");
  p.decodeErr = ReadFile(dir / "decode.err");
  return p;
}

TEST(CliSlow, ThreeHundredMegabytesStreamThroughPipesInLittleMemory) {
  if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
  ScratchDir dir;
  const std::string out = dir / "out/";
  std::filesystem::create_directories(out);
  const std::string small = dir.Write("small.bin", RandomBytes(1000, 1));
  // Made outside this process, which stays small.
  const std::string big = dir / "big.bin";
  ASSERT_TRUE(Sh(dir.Path(), "head -c 300M /dev/urandom > big.bin"));
  // What the program needs before it streams anything, measured on a small
  // file through the same pipes: 300 MB may add only buffers to it.
  const Piped base = EncodeIntoDecode(dir, {"--encode=single", small, "-"}, {"/D", "-", out});
  ASSERT_EQ(base.encode.status, 0) << base.encodeErr;
  ASSERT_EQ(base.decode.status, 0) << base.decodeErr;

  const Piped r = EncodeIntoDecode(dir, {"--encode=single", big, "-"}, {"/D", "-", out});
  ASSERT_EQ(r.encode.status, 0) << r.encodeErr;
  ASSERT_EQ(r.decode.status, 0) << r.decodeErr;
  EXPECT_TRUE(SameBytes(big, out + "big.bin"));
  EXPECT_TRUE(r.firstWhileRunning) << "the encoded text came only once it was whole";
  const long growthKb = 32 * 1024;
  EXPECT_LT(r.encode.peakRssKb - base.encode.peakRssKb, growthKb)
      << "peak RSS " << r.encode.peakRssKb << " kB, " << base.encode.peakRssKb << " kB small";
  EXPECT_LT(r.decode.peakRssKb - base.decode.peakRssKb, growthKb)
      << "peak RSS " << r.decode.peakRssKb << " kB, " << base.decode.peakRssKb << " kB small";
  std::printf(
      "peak RSS of 300 MB: encode to stdout %ld kB (%ld small), decode of stdin %ld kB "
      "(%ld small)\n",
      r.encode.peakRssKb, base.encode.peakRssKb, r.decode.peakRssKb, base.decode.peakRssKb);
}

}  // namespace
}  // namespace korv::test
