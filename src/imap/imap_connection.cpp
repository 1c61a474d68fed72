// SPDX-License-Identifier: MIT
#include "imap/imap_connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/socket_wait.h"

namespace korv {

namespace {

// The starting size. Fill doubles it while one unfinished line fills it all, and the limit on a
// line's length stops that at 2 MiB.
constexpr std::size_t kBufferSize = 256 * 1024;
// A response line outside a literal is short; a longer one is no IMAP.
constexpr std::size_t kLongestLine = 1024 * 1024;

CURL* Handle(void* p) { return static_cast<CURL*>(p); }

std::string LoginError(CURLcode code, const char* detail, const ImapUrl& url,
                       const std::string& user, const ImapTls& tls) {
  // The buffer stays empty when libcurl had nothing to add; then no lone colon is left at the end
  // of the message.
  const std::string more = *detail ? std::string(": ") + detail : std::string();
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return "the server refused the login for '" + user + "' (wrong user name or password)";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "the server's certificate does not verify" + more +
             (tls.caFile.empty() ? " (--ca-file names a private CA)" : std::string());
    case CURLE_SSL_CACERT_BADFILE:
      return "the CA file '" + tls.caFile + "' could not be read" + more;
    case CURLE_USE_SSL_FAILED:
      return "the server offers no STARTTLS, and a plain connection to " + url.host +
             " is refused (--insecure allows it)";
    case CURLE_OPERATION_TIMEDOUT:
      return "no answer from the server within " + std::to_string(tls.timeoutSeconds) + " s" + more;
    default:
      return std::string(curl_easy_strerror(code)) + more;
  }
}

}  // namespace

ImapConnection::ImapConnection() : buf_(kBufferSize) {
  static std::once_flag once;
  // The global set-up is done once for the process, however many connections are made and on
  // whatever threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ImapConnection::~ImapConnection() {
  if (curl_) curl_easy_cleanup(Handle(curl_));
}

bool ImapConnection::Open(const ImapUrl& url, const std::string& user, const std::string& password,
                          const ImapTls& tls, std::string& error) {
  CURL* c = curl_easy_init();
  if (!c) {
    error = "the connection could not be set up";
    return false;
  }
  // Stored before anything else can fail, so the destructor frees the handle after a failed Open
  // too.
  curl_ = c;
  timeoutMs_ = tls.timeoutSeconds * 1000;
  const std::string host =
      url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  // Only scheme, host and port go into the address. User and password are set as options, so no
  // character in them needs escaping.
  const std::string address =
      std::string(url.tls ? "imaps://" : "imap://") + host + ":" + std::to_string(url.port) + "/";
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "imap,imaps");
  curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  // The transfer ends once the login is done and leaves the connection open for curl_easy_send and
  // curl_easy_recv.
  curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  // Keeps libcurl from using signals for its timeouts, which would not do in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(tls.timeoutSeconds));
  // Connecting, TLS and the login together: a server that stalls there ends it too.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(tls.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate is made out to this host name, besides being signed by a known
  // CA.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!tls.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, tls.caFile.c_str());
  // STARTTLS on imap://: required, except where nothing leaves this machine
  // or the user allowed a plain connection; a certificate that does not
  // verify ends the connection either way.
  const bool plainAllowed = tls.insecure || url.Loopback();
  // With CURLUSESSL_ALL a server without STARTTLS fails with CURLE_USE_SSL_FAILED, for which
  // LoginError names the way out. CURLUSESSL_TRY goes on in plain text.
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   static_cast<long>(plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  const CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    error = LoginError(code, detail, url, user, tls);
    return false;
  }
  // The handle outlives this function but detail does not, so later calls must not write their
  // messages into it.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_socket_t s = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD) {
    error = "the connection was lost after the login";
    return false;
  }
  socket_ = static_cast<long>(s);
  return true;
}

std::string ImapConnection::NextTag() { return "k" + std::to_string(++tagCount_); }

bool ImapConnection::Wait(bool forWrite, std::string& error) {
  // Above 0 means ready, below 0 failed, and 0 that the time ran out. The time starts anew with
  // each wait, so a slow server that keeps sending is not cut off.
  const int ready = WaitForSocket(static_cast<int>(socket_), forWrite, timeoutMs_);
  if (ready > 0) return true;
  error = ready < 0 ? std::string("the connection failed")
                    : std::string(forWrite ? "the server took nothing for "
                                           : "the server sent nothing for ") +
                          std::to_string(timeoutMs_ / 1000) + " s (timed out)";
  return false;
}

bool ImapConnection::Lost(int code, std::string& error) {
  error =
      std::string("the connection was lost: ") + curl_easy_strerror(static_cast<CURLcode>(code));
  return false;
}

bool ImapConnection::Send(std::string_view text, std::string& error) {
  while (!text.empty()) {
    std::size_t sent = 0;
    // May take only part of the text. What was sent is cut off the front and the loop goes on with
    // the rest.
    const CURLcode code = curl_easy_send(Handle(curl_), text.data(), text.size(), &sent);
    if (code == CURLE_AGAIN) {
      if (!Wait(true, error)) return false;
      continue;
    }
    if (code != CURLE_OK) return Lost(code, error);
    text.remove_prefix(sent);
  }
  return true;
}

// Adds at least one byte behind end_ or fails. It may move the unread bytes and reallocate the
// buffer, so pointers and offsets into it taken before the call no longer hold.
bool ImapConnection::Fill(std::string& error) {
  if (begin_ == end_) begin_ = end_ = 0;
  // No room is left at the end. Unread bytes move to the front; if they already start there, one
  // line fills the whole buffer and it has to grow.
  if (end_ == buf_.size()) {
    if (begin_ == 0) buf_.resize(buf_.size() * 2);
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    std::size_t got = 0;
    const CURLcode code =
        curl_easy_recv(Handle(curl_), buf_.data() + end_, buf_.size() - end_, &got);
    if (code == CURLE_AGAIN) {
      if (!Wait(false, error)) return false;
      continue;
    }
    if (code != CURLE_OK) return Lost(code, error);
    // Success with no bytes is how libcurl reports that the other side has closed.
    if (got == 0) {
      error = "the server closed the connection";
      return false;
    }
    end_ += got;
    return true;
  }
}

bool ImapConnection::ReadLine(std::string& line, std::string& error) {
  // Marks how far the line was searched, so that a line arriving in many pieces is not scanned
  // from its start each time.
  std::size_t searched = begin_;
  for (;;) {
    const char* from = buf_.data() + searched;
    const void* lf = std::memchr(from, '\n', end_ - searched);
    if (lf) {
      const std::size_t at = static_cast<const char*>(lf) - buf_.data();
      std::size_t stop = at;
      if (stop > begin_ && buf_[stop - 1] == '\r') --stop;
      line.assign(buf_.data() + begin_, stop - begin_);
      // Whatever follows the line feed stays in the buffer, for the next line or as the first
      // bytes of a literal.
      begin_ = at + 1;
      return true;
    }
    if (end_ - begin_ > kLongestLine) {
      error = "the server sent a line too long for an IMAP answer";
      return false;
    }
    // Kept as a distance from begin_ across Fill, which may move the data: with begin_ 100 and
    // end_ 150 it is 50, and after a move to the front the search goes on at 50.
    searched = end_ - begin_;
    if (!Fill(error)) return false;
    searched += begin_;
  }
}

bool ImapConnection::ReadLiteral(uint64_t size,
                                 const std::function<bool(const char*, std::size_t)>& take,
                                 std::string& error) {
  while (size > 0) {
    if (begin_ == end_ && !Fill(error)) return false;
    // Takes what the buffer already holds first, and no more than the literal's size; the bytes
    // behind it are left for ReadLine.
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, end_ - begin_));
    // When take refuses, error is left as it was and the rest of the literal stays unread, so the
    // next ReadLine would start inside it.
    if (!take(buf_.data() + begin_, n)) return false;
    begin_ += n;
    size -= n;
  }
  return true;
}

// Uses nothing but the socket number, not the buffer positions the reading thread is working with.
void ImapConnection::Interrupt() { ShutDownSocket(static_cast<int>(socket_)); }

void ImapConnection::Close() {
  // Without a finished login there is no session to end.
  if (!curl_ || socket_ < 0) return;
  std::string error, line;
  const std::string tag = NextTag();
  // Caps each wait at 2 seconds, so a silent server can't hold up the end for the full timeout.
  timeoutMs_ = std::min(timeoutMs_, 2000);
  if (!Send(tag + " LOGOUT\r\n", error)) return;
  while (ReadLine(line, error))
    if (line.starts_with(tag + " ")) break;
}

}  // namespace korv
