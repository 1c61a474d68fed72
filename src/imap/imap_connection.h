// SPDX-License-Identifier: MIT
// One logged-in connection to an IMAP server. libcurl connects, sets up TLS
// (imaps://, or STARTTLS on imap://), checks the server's certificate and
// logs in; the commands after that are sent and read here, since libcurl's
// own fetch marks messages as read and takes one round trip per message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "imap/imap_url.h"

namespace korv {

struct ImapTls {
  std::string caFile;       // empty: the system's certificate store
  bool insecure = false;    // a plain connection is allowed to any server
  int timeoutSeconds = 60;  // connecting, and any wait for the server
};

class ImapConnection {
 public:
  ImapConnection();
  ~ImapConnection();
  ImapConnection(const ImapConnection&) = delete;
  ImapConnection& operator=(const ImapConnection&) = delete;

  // Connects and logs in as `user`. False with one line in `error`; the
  // password is never part of it.
  bool Open(const ImapUrl& url, const std::string& user, const std::string& password,
            const ImapTls& tls, std::string& error);
  // A new tag for a command: "k1", "k2", ...
  std::string NextTag();
  bool Send(std::string_view text, std::string& error);
  // The next response line, without its CR LF.
  bool ReadLine(std::string& line, std::string& error);
  // The `size` bytes of a literal, handed to `take` a block at a time;
  // `take` returning false stops the reading (an error of its own).
  bool ReadLiteral(uint64_t size, const std::function<bool(const char*, std::size_t)>& take,
                   std::string& error);
  // Wakes a thread waiting for the server (from another thread): its
  // reads fail from now on.
  void Interrupt();
  // Sends LOGOUT and waits a moment for its answer; errors are ignored.
  void Close();

 private:
  bool Fill(std::string& error);
  // Waits until the socket is ready; false (said in `error`) on a timeout.
  bool Wait(bool forWrite, std::string& error);
  // Says why a libcurl call failed; always false.
  static bool Lost(int code, std::string& error);

  void* curl_ = nullptr;  // CURL*
  long socket_ = -1;
  int timeoutMs_ = 60000;
  unsigned tagCount_ = 0;
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0;
};

}  // namespace korv
