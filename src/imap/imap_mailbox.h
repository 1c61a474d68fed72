// SPDX-License-Identifier: MIT
// A mailbox on an IMAP server as inputs of a decode run. Open logs in,
// opens the mailbox read-only (EXAMINE) and searches for the messages not
// read before; Start fetches them all with BODY.PEEK[] (nothing is marked
// as read) on a thread of its own, a few commands in flight, each message
// into a private spool file that gets its name only once it arrived whole.
// The decode run opens each at its turn. Finish keeps the highest UID up to
// which every message was decoded whole, for the next run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/input_source.h"
#include "imap/imap_connection.h"
#include "imap/imap_state.h"
#include "imap/imap_url.h"
#include "platform/spool_dir.h"

namespace korv {

struct MailboxRequest {
  ImapUrl url;
  std::string user;      // resolved (credentials.h)
  std::string password;  // dropped once logged in
  std::string search;    // more search keys, with the URL's own
  ImapTls tls;
  bool all = false;  // every message, whatever the state says
  std::string stateDirectory;
};

class ImapMailbox : public InputSource {
 public:
  ImapMailbox() = default;
  ~ImapMailbox() override;
  ImapMailbox(const ImapMailbox&) = delete;
  ImapMailbox& operator=(const ImapMailbox&) = delete;

  // Logs in, opens the mailbox and finds the messages to read. False with
  // one line in `error` (the password is never part of it).
  bool Open(MailboxRequest request, std::string& error);
  // A remark for the user after Open (the mailbox was made anew), or empty.
  const std::string& Remark() const { return remark_; }
  // "imaps://user@host:993/INBOX".
  std::string Account() const { return account_; }
  // Starts fetching the messages found.
  void Start();
  // Waits until the fetch has ended.
  void WaitForAll();

  const std::vector<std::string>& Paths() const override { return paths_; }
  const std::vector<std::string>& ShownNames() const override { return shown_; }
  bool Holds(const std::string& path) const override { return index_.count(path) != 0; }
  std::unique_ptr<ByteSource> Open(const std::string& path, FileCause& cause) override;
  bool Finish(const std::vector<bool>& whole, std::string& report) override;

 private:
  enum class Arrival : uint8_t { Pending, Whole, Failed, Ended };
  void Fetch();
  bool FetchAll(std::string& error);
  bool ReadFetchResponse(const std::string& line, std::string& error);
  void Arrived(uint32_t uid, Arrival how, const std::string& why = std::string());

  MailboxRequest request_;
  ImapConnection connection_;
  std::string account_;
  std::string remark_;
  MailboxState before_;
  uint32_t uidValidity_ = 0;
  std::vector<uint32_t> uids_;
  std::vector<std::string> paths_, shown_;
  std::map<std::string, std::size_t> index_;
  SpoolDir spool_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Arrival> arrivals_;  // by index, under mutex_
  std::string failure_;            // why the fetch ended early, under mutex_
  std::string unfetched_;          // messages the server could not give, under mutex_
  bool stop_ = false;              // under mutex_
};

}  // namespace korv
