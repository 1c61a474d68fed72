// SPDX-License-Identifier: MIT
// The built program reading mailboxes on a Dovecot that each test starts on
// loopback ports, with a configuration, a passwd-file user and a TLS
// certificate from a test CA of its own, filled by IMAP APPEND.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "dovecot_server.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

const std::string kServer = KORV_TEST_DATA "/imap/imap_server.py";

class ImapServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KorvBinary()) GTEST_SKIP() << "KORV32 is not set";
    if (!DovecotServer::Available()) GTEST_SKIP() << DovecotServer::kMissing;
    server = dir / "server";
    ASSERT_TRUE(dovecot.Start(server)) << "Dovecot did not start: " << dovecot.Log();
    imapPort = dovecot.imapPort;
    imapsPort = dovecot.imapsPort;
    fs::create_directories(out);
    fs::create_directories(mails);
  }

  void TearDown() override {
    if (proxyPid > 0) {
      ::kill(proxyPid, SIGTERM);
      proxyPid = 0;
    }
  }

  std::string Url(const std::string& box, int port = 0, bool tls = true) const {
    return std::string(tls ? "imaps" : "imap") +
           "://reader@127.0.0.1:" + std::to_string(port ? port : (tls ? imapsPort : imapPort)) +
           "/" + box;
  }

  // korv32 /D URL out/, with the password from a command, the test CA and
  // a state directory of the test's own.
  RunResult Decode(const std::string& url, std::vector<std::string> more = {},
                   std::vector<std::string> env = {}) {
    std::vector<std::string> args = {"/D", url, out + "/", "--ca-file", server + "/ca.pem"};
    bool passwordGiven = false;
    for (const std::string& m : more) passwordGiven = passwordGiven || m == "--no-password";
    if (!passwordGiven) {
      args.push_back("--password-command");
      args.push_back("echo secret");
    }
    for (const std::string& m : more)
      if (m != "--no-password") args.push_back(m);
    env.push_back("XDG_STATE_HOME=" + state);
    sessionsBefore = Sessions();
    return RunKorv(args, "/dev/null", env);
  }

  void Append(const std::string& box, const std::vector<std::string>& files) {
    ASSERT_TRUE(dovecot.Append(box, files));
  }
  std::string Flags(const std::string& box) { return dovecot.Flags(box); }
  std::size_t Sessions() const { return dovecot.Sessions(); }

  // How many message texts the server sent in the session of the last run:
  // Dovecot counts them in its log, which its log process writes a moment
  // after the session ended.
  int BodiesSentLast() {
    for (int i = 0; i < 400 && Sessions() <= sessionsBefore; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const std::string log = ReadFile(server + "/dovecot.log");
    const std::size_t at = log.rfind("body_count=");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 11);
  }

  // A message by Python's email package with the attachments.
  std::string Mail(const std::string& name, const std::vector<std::string>& attachments) {
    const std::string path = mails + "/" + name;
    EXPECT_TRUE(MakeEml(path, attachments));
    return path;
  }

  std::string Attachment(const std::string& name, std::size_t size, uint32_t seed) {
    const std::string path = dir / ("src/" + name);
    fs::create_directories(dir / "src");
    WriteFile(path, RandomBytes(size, seed));
    return path;
  }

  // Starts a proxy to `port` that closes the first connection after `limit`
  // bytes from the server and passes the others whole, waiting `delay`
  // seconds after every 4 KB from the server; its port.
  int StartProxy(int port, long limit, double delay = 0) {
    const std::string portFile = dir / "proxy.port";
    const std::string cmd = "python3 " + Quoted(kServer) + " proxy " + std::to_string(port) + " " +
                            std::to_string(limit) + " " + std::to_string(delay) + " >" +
                            Quoted(portFile) + " 2>/dev/null & echo $!";
    proxyPid = std::atoi(Capture(cmd).c_str());
    for (int i = 0; i < 200 && ReadFile(portFile).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::atoi(ReadFile(portFile).c_str());
  }

  ScratchDir dir;
  DovecotServer dovecot;
  std::string server, state = dir / "state", out = dir / "out", mails = dir / "mails";
  int imapPort = 0, imapsPort = 0;
  pid_t proxyPid = 0;
  std::size_t sessionsBefore = 0;
};

TEST_F(ImapServer, DecodesEveryAttachmentOnceAndMarksNothingRead) {
  const std::string a = Attachment("a.bin", 30000, 1), b = Attachment("b.pdf", 5000, 2);
  const std::string c = Attachment("c.bin", 7000, 3), big = Attachment("big.bin", 90000, 4);
  std::vector<std::string> box = {Mail("1.eml", {a, b})};
  if (HaveTool("uuenview")) {
    // A UU message as uuenview writes it, with a mail header before it.
    ASSERT_TRUE(Sh(dir.Path(), "(printf 'From: x@example.org\\nSubject: c\\n\\n'; uuenview -u " +
                                   Quoted(c) + ") > mails/2.eml"));
    box.push_back(mails + "/2.eml");
  }
  if (HaveTool("mpack")) {
    // A message/partial set, one part a message.
    ASSERT_TRUE(Sh(mails, "mpack -s big -m 30000 -o part " + Quoted(big)));
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(mails))
      if (e.path().filename().string().starts_with("part.")) parts.push_back(e.path().string());
    std::sort(parts.begin(), parts.end());
    ASSERT_GE(parts.size(), 3u);
    box.insert(box.end(), parts.begin(), parts.end());
  }
  Append("INBOX", box);

  RunResult r = Decode(Url("INBOX"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/a.bin"), ReadFile(a));
  EXPECT_EQ(ReadFile(out + "/b.pdf"), ReadFile(b));
  if (HaveTool("uuenview")) {
    EXPECT_EQ(ReadFile(out + "/c.bin"), ReadFile(c));
  }
  if (HaveTool("mpack")) {
    EXPECT_EQ(ReadFile(out + "/big.bin"), ReadFile(big));
  }
  EXPECT_EQ(Tree(out).size(), 2u + HaveTool("uuenview") + HaveTool("mpack"));
  const std::string flags = Flags("INBOX");
  EXPECT_NE(flags.find("FLAGS"), std::string::npos);
  EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;

  // Nothing new: nothing fetched, nothing written.
  fs::remove_all(out);
  fs::create_directories(out);
  r = Decode(Url("INBOX"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(BodiesSentLast(), 0);
  EXPECT_TRUE(Tree(out).empty());

  // One new message: fetched alone.
  const std::string d = Attachment("d.bin", 4000, 5);
  Append("INBOX", {Mail("new.eml", {d})});
  r = Decode(Url("INBOX"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BodiesSentLast(), 1);
  EXPECT_EQ(Names(out), (std::set<std::string>{"d.bin"}));

  // --all reads every message again, whatever was read before.
  fs::remove_all(out);
  fs::create_directories(out);
  r = Decode(Url("INBOX"), {"--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BodiesSentLast(), static_cast<int>(box.size()) + 1);
}

TEST_F(ImapServer, JoinsPartsThatArriveAfterTheirSetIsMet) {
  if (!HaveTool("mpack")) GTEST_SKIP() << "mpack is not installed";
  // A message/partial set, last part first, from a server slower than the
  // decode: the search for part 1 waits for messages still on their way.
  const std::string big = Attachment("big.bin", 120000, 11);
  ASSERT_TRUE(Sh(mails, "mpack -s big -m 30000 -o part " + Quoted(big)));
  std::vector<std::string> parts;
  for (const auto& e : fs::directory_iterator(mails)) parts.push_back(e.path().string());
  std::sort(parts.rbegin(), parts.rend());
  ASSERT_GE(parts.size(), 4u);
  Append("INBOX", parts);
  const int proxy = StartProxy(imapsPort, 1L << 40, 0.01);
  ASSERT_GT(proxy, 0);
  RunResult r = Decode(Url("INBOX", proxy));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/big.bin"), ReadFile(big));
}

TEST_F(ImapServer, ReadsEveryMessageAgainWhenTheMailboxIsMadeAnew) {
  const std::string a = Attachment("a.bin", 3000, 7);
  Append("Lists", {Mail("1.eml", {a})});
  ASSERT_EQ(Decode(Url("Lists")).status, 0);
  ASSERT_TRUE(dovecot.Recreate("Lists"));
  const std::string b = Attachment("b.bin", 3000, 8);
  Append("Lists", {Mail("2.eml", {b})});
  RunResult r = Decode(Url("Lists"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("UIDVALIDITY changed"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(out + "/b.bin"), ReadFile(b));
}

TEST_F(ImapServer, EachRefusalIsOneLineAndExitStatus1) {
  Append("INBOX", {Mail("1.eml", {Attachment("a.bin", 2000, 9)})});
  ScratchDir home;
  WriteFile(home / ".netrc", "machine 127.0.0.1 login reader password secret\n");
  fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::string> more, env;
    const char* says;
  } cases[] = {
      {"wrong password",
       Url("INBOX"),
       {"--password-command", "echo wrong-pw"},
       {},
       "refused the login"},
      {"unknown mailbox", Url("Nowhere"), {}, {}, "no mailbox 'Nowhere'"},
      {"certificate from another CA",
       Url("INBOX"),
       {"--ca-file", server + "/other-ca.pem"},
       {},
       "certificate does not verify"},
      {"certificate checked against the system's store",
       Url("INBOX"),
       {"--ca-file", ""},
       {},
       "does not verify"},
      {"password in the URL",
       "imaps://reader:secret@127.0.0.1:" + std::to_string(imapsPort) + "/INBOX",
       {},
       {},
       "password in the URL is refused"},
      {"~/.netrc that others may read",
       Url("INBOX"),
       {"--no-password"},
       {"HOME=" + home.Path()},
       "chmod 600"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> more = c.more;
    // An empty --ca-file: the option left out, the system's store used.
    if (more.size() == 2 && more[0] == "--ca-file" && more[1].empty()) {
      std::vector<std::string> args = {"/D", c.url, out + "/", "--password-command", "echo secret"};
      RunResult r = RunKorv(args, "/dev/null", {"XDG_STATE_HOME=" + state});
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      continue;
    }
    RunResult r = Decode(c.url, more, c.env);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrong-pw"), std::string::npos) << r.err;
    EXPECT_TRUE(Tree(out).empty());
  }
}

TEST_F(ImapServer, TakesTheLoginFromAPrivateNetrcOverStartTls) {
  const std::string a = Attachment("a.bin", 2500, 10);
  Append("INBOX", {Mail("1.eml", {a})});
  ScratchDir home;
  WriteFile(home / ".netrc", "machine 127.0.0.1\n  login reader\n  password secret\n");
  fs::permissions(home / ".netrc", fs::perms::owner_read | fs::perms::owner_write);
  // No user in the URL: the netrc entry names it.
  const std::string url = "imap://127.0.0.1:" + std::to_string(imapPort) + "/INBOX";
  RunResult r = Decode(url, {"--no-password"}, {"HOME=" + home.Path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(out + "/a.bin"), ReadFile(a));
  EXPECT_NE(
      ReadFile(server + "/dovecot.log").find("method=PLAIN, rip=127.0.0.1, lip=127.0.0.1, mpid"),
      std::string::npos);
  EXPECT_NE(ReadFile(server + "/dovecot.log").find("TLS"), std::string::npos);
}

TEST_F(ImapServer, AConnectionCutMidFetchLeavesNoFinalNameAndTheNextRunCompletes) {
  std::vector<std::string> box, sources;
  for (int i = 1; i <= 3; ++i) {
    sources.push_back(Attachment("m" + std::to_string(i) + ".bin", 60000, 20 + i));
    box.push_back(Mail(std::to_string(i) + ".eml", {sources.back()}));
  }
  Append("INBOX", box);
  // About 82 KB a message on the wire: the cut comes inside the second.
  const int proxy = StartProxy(imapsPort, 130000);
  ASSERT_GT(proxy, 0);
  RunResult r = Decode(Url("INBOX", proxy));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("closed the connection"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("UID 2"), std::string::npos) << r.err;
  EXPECT_EQ(Names(out), (std::set<std::string>{"m1.bin"}));

  // The same account (the state is kept per server and port), whole this time.
  r = Decode(Url("INBOX", proxy));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BodiesSentLast(), 2);
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "m" + std::to_string(i) + ".bin";
    EXPECT_EQ(ReadFile(out + "/" + name), ReadFile(sources[i - 1])) << name;
  }
}

}  // namespace
}  // namespace korv::test
