// SPDX-License-Identifier: MIT
// The mailboxes on IMAP servers named as inputs (imap:// and imaps://
// URLs): logged in to, searched and fetched into the decode run as its
// inputs, and told afterwards which messages were decoded whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/command_arguments.h"
#include "cli/terminal_ui.h"
#include "host/input_source.h"

namespace korv {

// Whether `name` is a mailbox URL rather than a file name.
bool NamesMailbox(const std::string& name);

class MailboxInputs {
 public:
  MailboxInputs();
  ~MailboxInputs();
  MailboxInputs(const MailboxInputs&) = delete;
  MailboxInputs& operator=(const MailboxInputs&) = delete;

  // Takes the mailbox URLs out of `names`. False (said on stderr) when one
  // can't be read: not well formed, no credentials, no login, no mailbox.
  bool Open(std::vector<std::string>& names, const CommandArguments::Mailbox& options,
            TerminalUi& ui);
  bool Any() const { return !sources_.empty(); }
  // The messages to decode, in order, with the names the user sees.
  std::vector<std::string> Paths() const;
  std::vector<std::pair<std::string, std::string>> ShownNames() const;
  std::vector<InputSource*> Sources() const;
  // Starts the fetches.
  void Start();
  // Waits until every message has arrived or failed (a list reads them as
  // files).
  void WaitForAll();
  // The run is over: `inputs` were listed with whether each was decoded
  // whole. False when a mailbox failed (said on stderr).
  bool Finish(const std::vector<std::pair<std::string, bool>>& decoded, TerminalUi& ui);

 private:
  std::vector<std::unique_ptr<InputSource>> sources_;
};

}  // namespace korv
