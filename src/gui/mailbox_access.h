// SPDX-License-Identifier: MIT
// Mailboxes on IMAP servers in the desktop program's list: File > "Add
// Mailbox..." asks for the URL and the password and logs in once to check
// them; the list holds the URL as one entry. A decode over the list fetches
// each mailbox's messages in its place, and afterwards each mailbox keeps
// what was decoded whole for the next run. Passwords are held for this
// session only, never written anywhere.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_options.h"
#include "decode/decode_outcome.h"
#include "host/input_source.h"

class QWidget;

namespace korv {

class UiSeam;

// Whether a list entry is a mailbox URL rather than a file.
bool IsMailboxEntry(const std::string& entry);

class MailboxAccess {
 public:
  explicit MailboxAccess(UiSeam& seam);
  ~MailboxAccess();
  MailboxAccess(const MailboxAccess&) = delete;
  MailboxAccess& operator=(const MailboxAccess&) = delete;

  // Asks for a URL (offering `last`) and its password and logs in to check
  // them: the URL to list, or empty when the user cancelled or it failed
  // (said in a message box).
  std::string Ask(QWidget* parent, const std::string& last);

  // Before a decode of `files`: the list with each mailbox entry replaced by
  // its messages, and the names shown for them. False when a mailbox could
  // not be opened (said); nothing is to be run then.
  // `names`, when given, are the names the entries of `files` are shown by.
  bool Expand(QWidget* parent, const FileList& files, const FileList* names, FileList& expanded,
              FileList& shown);
  // How the decode opens the listed inputs (the messages through their
  // mailbox); unset when no mailbox was expanded.
  std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> Opener();
  // After the decode: each mailbox learns what was decoded whole, and the
  // results are folded back to one per entry of `files`. False when a
  // mailbox failed (said).
  bool Finish(QWidget* parent, const FileList& files, const FileList& expanded,
              DecodeOutcome* outcome);

 private:
  bool Login(QWidget* parent, const std::string& url, bool askAgain,
             std::unique_ptr<InputSource>& opened);

  UiSeam& seam_;
  std::map<std::string, std::string> passwords_;  // by URL, this session only
  std::vector<std::unique_ptr<InputSource>> open_;
};

}  // namespace korv
