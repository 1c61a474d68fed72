// SPDX-License-Identifier: MIT
// File > "Add Mailbox...": a mailbox on a Dovecot the test starts, listed
// as one entry and decoded with the list.
#include <QLineEdit>
#include <cstdlib>

#include "../imap/dovecot_server.h"
#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

TEST_F(GuiTest, AddMailboxListsItAsOneEntryAndDecodesItsMessages) {
#if !KORV_WITH_IMAP
  GTEST_SKIP() << "built without IMAP (libcurl)";
#else
  if (!DovecotServer::Available()) GTEST_SKIP() << DovecotServer::kMissing;
  DovecotServer dovecot;
  // No TLS on the loopback: the desktop program has no CA option to give.
  ASSERT_TRUE(dovecot.Start(dir_ + "server", true)) << dovecot.Log();
  const std::string a = RandomBytes(4000, 1), b = RandomBytes(6000, 2);
  ASSERT_TRUE(dovecot.Append("INBOX", {Write("m/1.eml", MimeMessage("a.bin", a)),
                                       Write("m/2.eml", MimeMessage("b.bin", b))}));
  // Nothing of the user's own: no ~/.netrc, no state.
  setenv("HOME", (dir_ + "home").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir_ + "state").c_str(), 1);
  const std::string url = "imap://reader@127.0.0.1:" + std::to_string(dovecot.imapPort) + "/INBOX";

  // A wrong password is refused with the reason, and nothing is listed.
  seam_.texts = {Qs(url), QStringLiteral("n0t-it")};
  Frame().Action(cmd::kAddMailbox)->trigger();
  ASSERT_EQ(seam_.messages.size(), 1u);
  EXPECT_NE(seam_.messages[0].text.find("refused the login"), std::string::npos);
  EXPECT_EQ(seam_.messages[0].text.find("n0t-it"), std::string::npos);
  EXPECT_EQ(Count(), 0);

  seam_.messages.clear();
  seam_.askedTexts.clear();
  seam_.texts = {Qs(url), QStringLiteral("secret")};
  Frame().Action(cmd::kAddMailbox)->trigger();
  EXPECT_TRUE(seam_.messages.empty());
  ASSERT_EQ(seam_.askedTexts.size(), 2u);
  EXPECT_FALSE(seam_.askedTexts[0].second);
  EXPECT_TRUE(seam_.askedTexts[1].second);  // the password, hidden as typed
  EXPECT_EQ(Doc().Files(), std::vector<std::string>{url});
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Doc().GetSettings().MailboxUrl, url);

  // The decode uses the password given; nothing more is asked.
  std::filesystem::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  seam_.askedTexts.clear();
  Frame().Action(cmd::kDecode)->trigger();
  EXPECT_TRUE(seam_.askedTexts.empty());
  std::string said;
  for (const Message& m : seam_.messages) said += m.text + "\n";
  for (const QString& d : seam_.dialogs) said += d.toStdString() + " ";
  EXPECT_TRUE(Read(dir_ + "out/a.bin") == a) << said;
  EXPECT_TRUE(Read(dir_ + "out/b.bin") == b) << said;
  EXPECT_EQ(dovecot.Flags("INBOX").find("\\Seen"), std::string::npos);
#endif
}

}  // namespace
}  // namespace korv::test
