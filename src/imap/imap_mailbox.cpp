// SPDX-License-Identifier: MIT
#include "imap/imap_mailbox.h"

#include <algorithm>
#include <cstdlib>

#include "imap/imap_names.h"
#include "platform/byte_source.h"
#include "platform/temp_file.h"

namespace korv {

namespace {

// UIDs in one FETCH command, and commands sent ahead of their answers.
constexpr std::size_t kBatch = 500;
// With 2300 messages, four commands for 2000 of them go out at once, and the fifth, for the last
// 300, follows when the first is answered.
constexpr std::size_t kInFlight = 4;

// The prefix must be given in upper case, since only s is converted.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The number after `key` ("UID ", "[UIDVALIDITY ") in `line`, or 0.
uint32_t NumberAfter(const std::string& line, std::string_view key) {
  // The search runs on an upper-case copy of the same length, so a position found there also holds
  // in line. The key itself must be in upper case.
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::size_t at = 0;
  while ((at = upper.find(key, at)) != std::string::npos) {
    // A whole word: "UID " never as the end of "XUID ".
    if (at == 0 || upper[at - 1] == ' ' || upper[at - 1] == '(' || upper[at - 1] == '[') {
      return static_cast<uint32_t>(std::strtoul(line.c_str() + at + key.size(), nullptr, 10));
    }
    at += key.size();
  }
  return 0;
}

// The tagged answer's text after "TAG OK", "TAG NO" or "TAG BAD".
std::string AnswerText(const std::string& line, const std::string& tag) {
  // The status word stays in front: for tag "k3", "k3 OK done" gives "OK done". The min keeps
  // substr from throwing on a line that ends right after the tag.
  return line.substr(std::min(line.size(), tag.size() + 1));
}

}  // namespace

// A thread still joinable when its object is destroyed would end the program, and this one uses
// the members, so it is stopped and joined before they go.
ImapMailbox::~ImapMailbox() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set before the interrupt, so the fetch finds it at its next check if it was not waiting
      // for the server just then.
      stop_ = true;
    }
    // A fetch waiting for the server wakes at once.
    connection_.Interrupt();
    thread_.join();
  }
}

bool ImapMailbox::Open(MailboxRequest request, std::string& error) {
  request_ = std::move(request);
  const ImapUrl& url = request_.url;
  ImapUrl account = url;
  // The URL may name no user, while the request holds the one that was settled on. The account's
  // text also selects the state file, so two users of one server keep separate states.
  account.user = request_.user;
  account_ = account.Shown();
  if (!connection_.Open(url, request_.user, request_.password, request_.tls, error)) return false;
  // The password is not kept once it was used.
  std::fill(request_.password.begin(), request_.password.end(), '\0');
  request_.password.clear();

  std::string line;
  std::string tag = connection_.NextTag();
  // EXAMINE opens the mailbox read-only, so nothing done here changes the flags of its messages.
  if (!connection_.Send(tag + " EXAMINE " + QuotedMailbox(url.mailbox) + "\r\n", error))
    return false;
  for (;;) {
    if (!connection_.ReadLine(line, error)) return false;
    // Taken from untagged lines only; the loop goes on until the tagged answer says whether the
    // mailbox was opened.
    if (const uint32_t v = NumberAfter(line, "[UIDVALIDITY "); v != 0 && line.starts_with("* "))
      uidValidity_ = v;
    if (!line.starts_with(tag + " ")) continue;
    if (!StartsWithNoCase(AnswerText(line, tag), "OK")) {
      error =
          "the server has no mailbox '" + url.mailbox + "' to read (" + AnswerText(line, tag) + ")";
      return false;
    }
    break;
  }

  const std::string statePath = StatePath(request_.stateDirectory, account_);
  before_ = ReadMailboxState(statePath);
  // UIDs start at 1, so this means every message. After a run that got as far as UID 40 in the
  // same mailbox, from becomes 41. UIDs kept under another UIDVALIDITY mean nothing here and are
  // not used.
  uint32_t from = 1;
  if (!request_.all && before_.uidValidity != 0) {
    if (before_.uidValidity == uidValidity_) {
      from = before_.lastUid + 1;
    } else {
      remark_ = account_ +
                ": the mailbox was made anew since the last run (its UIDVALIDITY changed): "
                "every message is read again";
    }
  }
  std::string keys = url.search;
  // The URL's search and the request's are joined by a blank, which IMAP reads as "and": a message
  // must match both.
  if (!request_.search.empty()) keys += (keys.empty() ? "" : " ") + request_.search;
  // Keys outside ASCII need the CHARSET named in the command.
  const bool utf8 = std::any_of(keys.begin(), keys.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  tag = connection_.NextTag();
  // With from 41 and the key UNSEEN this sends "k2 UID SEARCH UID 41:* UNSEEN".
  if (!connection_.Send(tag + " UID SEARCH " + (utf8 ? "CHARSET UTF-8 " : "") + "UID " +
                            std::to_string(from) + ":*" + (keys.empty() ? "" : " " + keys) + "\r\n",
                        error))
    return false;
  for (;;) {
    if (!connection_.ReadLine(line, error)) return false;
    if (StartsWithNoCase(line, "* SEARCH")) {
      // Skips the 8 characters of "* SEARCH". strtoul passes over the blanks between numbers, and
      // the loop ends where it finds no more digits. Several such lines add up.
      const char* p = line.c_str() + 8;
      while (*p) {
        char* end = nullptr;
        const unsigned long uid = std::strtoul(p, &end, 10);
        if (end == p) break;
        // "N:*" holds the last message even when its UID is below N.
        if (uid >= from && uid <= UINT32_MAX) uids_.push_back(static_cast<uint32_t>(uid));
        p = end;
      }
      continue;
    }
    if (!line.starts_with(tag + " ")) continue;
    if (!StartsWithNoCase(AnswerText(line, tag), "OK")) {
      error = "the server refused the search '" + keys + "' (" + AnswerText(line, tag) + ")";
      return false;
    }
    break;
  }
  // Arrived and ReadFetchResponse find a UID by binary search, and Finish relies on rising order
  // to tell how far the state may move, so the list must be sorted and free of duplicates.
  std::sort(uids_.begin(), uids_.end());
  uids_.erase(std::unique(uids_.begin(), uids_.end()), uids_.end());
  // Nothing new is a success: no directory is made, and Start then starts no thread.
  if (uids_.empty()) return true;
  if (!spool_.Create()) {
    error = "no private directory could be made for the messages in " + TempDirectory();
    return false;
  }
  const std::string shownBase =
      account_ + "/;UIDVALIDITY=" + std::to_string(uidValidity_) + "/;UID=";
  // Position i means the same message in uids_, paths_, shown_ and arrivals_; index_ leads from a
  // path back to it. The file for UID 41 is named 41.eml.
  for (std::size_t i = 0; i < uids_.size(); ++i) {
    paths_.push_back(spool_.Path() + std::to_string(uids_[i]) + ".eml");
    shown_.push_back(shownBase + std::to_string(uids_[i]));
    index_[paths_.back()] = i;
  }
  arrivals_.assign(uids_.size(), Arrival::Pending);
  return true;
}

void ImapMailbox::Start() {
  // A second call while the thread is there does nothing; assigning over a joinable thread would
  // end the program.
  if (uids_.empty() || thread_.joinable()) return;
  thread_ = std::thread([this] { Fetch(); });
}

void ImapMailbox::WaitForAll() {
  if (thread_.joinable()) thread_.join();
}

void ImapMailbox::Fetch() {
  std::string error;
  const bool done = FetchAll(error);
  std::lock_guard<std::mutex> lock(mutex_);
  // A failure already noted is kept, as the first one is the cause.
  if (!done && failure_.empty()) failure_ = error;
  // Whatever did not arrive now never will.
  for (Arrival& a : arrivals_)
    if (a == Arrival::Pending) a = done ? Arrival::Failed : Arrival::Ended;
  // Readers blocked in Open on a message that won't come must be woken here, or they would wait
  // for ever.
  changed_.notify_all();
  // LOGOUT is sent only after a complete run; after a failure the connection may be gone or stand
  // in the middle of a literal.
  if (done) connection_.Close();
}

void ImapMailbox::Arrived(uint32_t uid, Arrival how, const std::string& why) {
  // Needs no lock, since uids_ does not change once the thread is running. A UID that was not
  // asked for is ignored.
  const auto at = std::lower_bound(uids_.begin(), uids_.end(), uid);
  if (at == uids_.end() || *at != uid) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Arrival& a = arrivals_[static_cast<std::size_t>(at - uids_.begin())];
  // The first result stands. FetchAll relies on this when it marks a whole batch as failed after
  // its answer: messages already there are not touched.
  if (a != Arrival::Pending) return;
  a = how;
  if (how == Arrival::Failed) {
    // Builds a list for the report, such as "7 (no such message), 9".
    unfetched_ += (unfetched_.empty() ? "" : ", ") + std::to_string(uid);
    if (!why.empty()) unfetched_ += " (" + why + ")";
  }
  changed_.notify_all();
}

bool ImapMailbox::FetchAll(std::string& error) {
  struct Command {
    std::string tag;
    std::size_t first, last;  // indexes into uids_
  };
  // Holds the commands in the order sent, the oldest in front; sendNext adds the next batch at the
  // end.
  std::vector<Command> inFlight;
  std::size_t next = 0;
  auto sendNext = [&]() -> bool {
    const std::size_t first = next;
    const std::size_t last = std::min(uids_.size(), next + kBatch);
    next = last;
    Command c{connection_.NextTag(), first, last};
    inFlight.push_back(c);
    // BODY.PEEK[] fetches the whole message without marking it as read.
    return connection_.Send(
        c.tag + " UID FETCH " + UidSet(uids_, first, last) + " (UID BODY.PEEK[])\r\n", error);
  };
  // Several commands are on their way at once, so the server can go on with the next batch without
  // waiting a round trip for it.
  while (next < uids_.size() && inFlight.size() < kInFlight)
    if (!sendNext()) return false;
  std::string line;
  while (!inFlight.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked before each response line; a read already waiting is ended by Interrupt instead.
      if (stop_) {
        error = "stopped";
        return false;
      }
    }
    if (!connection_.ReadLine(line, error)) return false;
    if (line.starts_with("* ")) {
      if (!ReadFetchResponse(line, error)) return false;
      continue;
    }
    // Only the oldest command's tag is looked for. The reference into the vector is not used after
    // the erase below, which shifts the entries.
    const Command& c = inFlight.front();
    if (!line.starts_with(c.tag + " ")) continue;
    const std::string answer = AnswerText(line, c.tag);
    const bool ok = StartsWithNoCase(answer, "OK");
    // Messages the answer's command did not bring can't be had (deleted
    // meanwhile, or the server failed to read them).
    for (std::size_t i = c.first; i < c.last; ++i)
      Arrived(uids_[i], Arrival::Failed, ok ? "" : answer);
    // Erased before the next batch is sent, so no more than kInFlight commands are ever open.
    inFlight.erase(inFlight.begin());
    if (next < uids_.size() && !sendNext()) return false;
  }
  return true;
}

bool ImapMailbox::ReadFetchResponse(const std::string& line, std::string& error) {
  // "* 12 FETCH (UID 5 BODY[] {4658}": a message follows; anything else
  // ("* 3 EXPUNGE", flags that changed) is passed over.
  const std::size_t fetch = line.find(" FETCH (");
  if (fetch == std::string::npos) return true;
  // Stays 0 when the server puts the UID after the message text; it is then looked up in the rest
  // of the response.
  uint32_t uid = NumberAfter(line, "UID ");
  const std::size_t body = line.find("BODY[]");
  if (body == std::string::npos) return true;
  if (!line.ends_with('}') || line.find('{', body) == std::string::npos) {
    // "BODY[] NIL": the server has the message but can't give it.
    if (uid != 0) Arrived(uid, Arrival::Failed, "the server sent no text for it");
    return true;
  }
  // The size is the number in the last brace of the line: "{4658}" means that exactly 4658 bytes
  // follow, counted with their CRs.
  const uint64_t size = std::strtoull(line.c_str() + line.rfind('{') + 1, nullptr, 10);
  // One name is enough, as messages arrive one after another. The file gets its final name on
  // Commit, so a half-written message is never found under it.
  const std::string partPath = spool_.Path() + "arriving.part";
  SpoolFile file;
  bool written = file.Create(partPath);
  // Lines end in CR LF on the wire and in LF alone in a mailbox: the
  // messages are decoded as the same messages from an mbox would be.
  bool heldCr = false;
  uint64_t got = 0;
  const bool read = connection_.ReadLiteral(
      size,
      [&](const char* p, std::size_t n) {
        got += n;
        // After a failed write the literal is still read to its end, unsaved. Stopping here would
        // leave message text where the next response line is expected.
        if (!written) return true;
        std::size_t from = 0;
        // The last block ended in CR. If this one starts with LF, that CR belonged to a line end
        // and is dropped; otherwise it was part of the text and is written now.
        if (heldCr && n > 0) {
          heldCr = false;
          if (p[0] != '\n') written = file.Write("\r", 1);
        }
        // from marks the start of the bytes not yet written. "a\r\nb" is written as "a" and then
        // "\nb"; a CR without an LF after it stays in its run.
        for (std::size_t i = 0; i < n && written; ++i) {
          if (p[i] != '\r') continue;
          // The next byte isn't known yet, so the CR is held back until the next block, or the end
          // of the message, decides.
          if (i + 1 == n) {
            written = file.Write(p + from, i - from);
            from = n;
            heldCr = true;
          } else if (p[i + 1] == '\n') {
            written = file.Write(p + from, i - from);
            from = i + 1;
          }
        }
        if (written && from < n) written = file.Write(p + from, n - from);
        return true;
      },
      error);
  if (!read) {
    file.Discard();
    error += uid != 0 ? " while message UID " + std::to_string(uid) + " was fetched (" +
                            std::to_string(got) + " of " + std::to_string(size) + " bytes)"
                      : std::string();
    return false;
  }
  // The message ended in a lone CR, which no LF followed, so it is kept.
  if (heldCr && written) written = file.Write("\r", 1);
  // The rest of the response: ")" or " UID 5)" when the UID comes after.
  std::string rest;
  // Read even when writing failed, to bring the connection to the start of the next response.
  if (!connection_.ReadLine(rest, error)) {
    file.Discard();
    return false;
  }
  if (uid == 0) uid = NumberAfter(rest, "UID ");
  const auto at = std::lower_bound(uids_.begin(), uids_.end(), uid);
  // Without a UID that was asked for there is no place for the message, so it is dropped and the
  // fetch goes on.
  if (uid == 0 || at == uids_.end() || *at != uid) {
    file.Discard();
    return true;
  }
  const std::size_t i = static_cast<std::size_t>(at - uids_.begin());
  // The file has to be in place before Arrived reports it, because a reader waiting in Open opens
  // it at once. A failure here costs this message only, not the connection.
  if (!written || !file.Commit(paths_[i])) {
    file.Discard();
    Arrived(uid, Arrival::Failed, "it could not be written to " + TempDirectory());
    return true;
  }
  Arrived(uid, Arrival::Whole);
  return true;
}

std::unique_ptr<ByteSource> ImapMailbox::Open(const std::string& path, FileCause& cause) {
  // The index is filled before the thread starts and not changed after, so it is read without the
  // lock.
  const auto it = index_.find(path);
  if (it == index_.end()) {
    cause = FileCause::FileNotFound;
    return nullptr;
  }
  Arrival a;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks until this message has arrived or can't arrive any more. Start must have been called,
    // since nothing but the fetch thread changes a Pending entry.
    changed_.wait(lock, [&] { return arrivals_[it->second] != Arrival::Pending; });
    a = arrivals_[it->second];
  }
  if (a == Arrival::Whole) {
    std::unique_ptr<FileSource> file = FileSource::Open(path, cause);
    return file;
  }
  // Ended means the fetch broke off and the messages still open won't come; Failed concerns this
  // message alone.
  cause = a == Arrival::Ended ? FileCause::InputsEnded : FileCause::Generic;
  return nullptr;
}

bool ImapMailbox::Finish(const std::vector<bool>& whole, std::string& report) {
  // Once the thread is joined, nothing else writes to arrivals_, so the loop below reads it
  // without the lock, and the destructor finds nothing left to stop.
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    connection_.Interrupt();
    thread_.join();
  }
  // The state moves on to the last message before the first that was not
  // fetched and decoded whole: the next run starts with that one.
  uint32_t last = before_.uidValidity == uidValidity_ && !request_.all ? before_.lastUid : 0;
  const uint32_t kept = last;
  for (std::size_t i = 0; i < uids_.size(); ++i) {
    // The first gap ends the walk, even if later messages are whole. With 40 kept and 41 to 43
    // fetched, a failed 42 gives 41, and the next run starts at 42. A whole shorter than the list
    // counts as not decoded from there on.
    if (arrivals_[i] != Arrival::Whole || i >= whole.size() || !whole[i]) break;
    last = uids_[i];
  }
  bool ok = true;
  // Also written when only the UIDVALIDITY is new, so the next run compares with the current
  // mailbox. With nothing changed the file is left alone.
  if (last != kept || before_.uidValidity != uidValidity_) {
    if (!WriteMailboxState(StatePath(request_.stateDirectory, account_), {uidValidity_, last})) {
      report = account_ + ": the state could not be written to " + request_.stateDirectory +
               " (the next run reads these messages again)";
      ok = false;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::string problem;
  // A broken fetch is reported ahead of single messages that failed, and a fetch that ended on
  // stop_ is no problem to report.
  if (!failure_.empty() && failure_ != "stopped") {
    problem = failure_ + "; the next run goes on from there";
  } else if (!unfetched_.empty()) {
    problem = "the server could not give message UID " + unfetched_;
  }
  if (!problem.empty()) {
    // The fetch problem goes first, and a state that could not be written, if there was one,
    // follows after a semicolon.
    report = account_ + ": " + problem + (report.empty() ? "" : "; " + report);
    ok = false;
  }
  return ok;
}

}  // namespace korv
