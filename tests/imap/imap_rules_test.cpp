// SPDX-License-Identifier: MIT
// What a mailbox URL, a ~/.netrc and a mailbox name come to.
#include <gtest/gtest.h>

#include "imap/credentials.h"
#include "imap/imap_names.h"
#include "imap/imap_url.h"

namespace korv {
namespace {

// One row of the URL table. `ok` decides which fields the loop compares: `shown` and `search` for
// a URL that parses, `error` for a refused one; the others stay "".
struct UrlCase {
  const char* text;
  bool ok;
  const char* shown;   // ok: ImapUrl::Shown()
  const char* search;  // ok: the search
  const char* error;   // !ok: a part of the error
};

// Accepted rows pin the defaults (port 993 for imaps, 143 for imap, INBOX without a path) and the
// decoding: `%20` in the search becomes a space, while `a%40b` stays encoded in Shown(). Line
// breaks written as `%0D%0A` or `%0a` must be refused after decoding too.
TEST(ImapUrl, ReadsWhatAUserWrites) {
  const UrlCase cases[] = {
      {"imaps://me@mail.example.org/INBOX", true, "imaps://me@mail.example.org:993/INBOX", "", ""},
      {"imap://mail.example.org", true, "imap://mail.example.org:143/INBOX", "", ""},
      {"imaps://a%40b@h:1993/Lists/korv?SINCE%201-Jan-2027", true,
       "imaps://a%40b@h:1993/Lists/korv", "SINCE 1-Jan-2027", ""},
      {"imaps://me@h/INBOX?FROM \"alice\"", true, "imaps://me@h:993/INBOX", "FROM \"alice\"", ""},
      {"imaps://me;AUTH=*@[::1]:9993/Sent/;UIDVALIDITY=5", true, "imaps://me@[::1]:9993/Sent", "",
       ""},
      {"imaps://me:hunter2@h/INBOX", false, "", "", "password in the URL is refused"},
      {"imaps://h:0/INBOX", false, "", "", "port"},
      {"imaps:///INBOX", false, "", "", "no server"},
      {"imaps://h/IN%0D%0ABOX", false, "", "", "mailbox name"},
      {"imaps://h/INBOX?X%0aY", false, "", "", "search"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text);
    ImapUrl url;
    std::string error;
    ASSERT_EQ(ParseImapUrl(c.text, url, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(url.Shown(), c.shown);
      EXPECT_EQ(url.search, c.search);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // An error text must not repeat the password it refuses; only the `me:hunter2` row puts this
      // to the test.
      EXPECT_EQ(error.find("hunter2"), std::string::npos);
    }
  }
}

TEST(ImapUrl, TellsTheLoopbackFromOtherHosts) {
  for (const char* host : {"127.0.0.1", "127.5.0.1", "localhost", "[::1]"}) {
    ImapUrl url;
    std::string error;
    ASSERT_TRUE(ParseImapUrl(std::string("imap://") + host + "/INBOX", url, error));
    EXPECT_TRUE(url.Loopback()) << host;
  }
  for (const char* host : {"128.0.0.1", "localhost.example.org", "mail"}) {
    ImapUrl url;
    std::string error;
    ASSERT_TRUE(ParseImapUrl(std::string("imap://") + host + "/INBOX", url, error));
    EXPECT_FALSE(url.Loopback()) << host;
  }
}

TEST(Netrc, FindsTheEntryForTheHostAndUser) {
  // A macdef body runs to the next blank line, so the mallory line is macro text, and bob's entry
  // is found only if reading resumes after it.
  const std::string netrc =
      "machine other.org login x password nope\n"
      "machine mail.example.org\n  login alice\n  password \"a b\"\n"
      "macdef init\ncd /\nmachine mail.example.org login mallory password bad\n\n"
      "machine mail.example.org login bob password b0b\n"
      "default login anyone password fallback\n";
  struct Case {
    const char *host, *user, *login, *password;
  } cases[] = {
      {"mail.example.org", "", "alice", "a b"},
      {"mail.example.org", "bob", "bob", "b0b"},
      {"mail.example.org", "carol", "carol", ""},  // only the default entry, for another login
      {"elsewhere.org", "", "anyone", "fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.user);
    std::string login, password;
    const bool found = FindInNetrc(netrc, c.host, c.user, login, password);
    // An empty password in a row means no entry is expected; its `login` is then not compared.
    EXPECT_EQ(found, *c.password != '\0');
    if (found) {
      EXPECT_EQ(login, c.login);
      EXPECT_EQ(password, c.password);
    }
  }
}

TEST(ImapNames, WritesMailboxNamesAndUidSetsAsTheServerReadsThem) {
  EXPECT_EQ(QuotedMailbox("INBOX"), "\"INBOX\"");
  // Modified UTF-7: U+00FC is the bits 000000 001111 1100, padded to the base64 digits A, P, w
  // between `&` and `-`.
  EXPECT_EQ(QuotedMailbox("Entw\xc3\xbcrfe"), "\"Entw&APw-rfe\"");
  // A plain `&` becomes `&-`; the quote and the backslash are escaped for the quoted string.
  EXPECT_EQ(QuotedMailbox("A&B \"q\\"), "\"A&-B \\\"q\\\\\"");
  EXPECT_EQ(QuotedMailbox("\xe6\x97\xa5\xe6\x9c\xac"), "\"&ZeVnLA-\"");
  const std::vector<uint32_t> uids = {1, 2, 3, 4, 7, 9, 10, 11, 12, 20};
  EXPECT_EQ(UidSet(uids, 0, uids.size()), "1:4,7,9:12,20");
  // The bounds are indexes with the end left out: entries 4 and 5 are 7 and 9, and 10 at index 6
  // stays outside.
  EXPECT_EQ(UidSet(uids, 4, 6), "7,9");
}

}  // namespace
}  // namespace korv
