// SPDX-License-Identifier: MIT
#include "cli/mailbox_inputs.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "cli/terminal_text.h"
#if KORV_WITH_IMAP
#include "imap/credentials.h"
#include "imap/imap_mailbox.h"
#include "imap/imap_state.h"
#include "imap/imap_url.h"
#endif

namespace korv {

// Turns the mailbox URLs among the inputs into message sources for a decode run, then hands each
// source the results for its own messages. Open comes first, because it fills sources_, which the
// other methods walk in the same order. Finish comes last, once the run knows which paths were
// decoded. In a build without KORV_WITH_IMAP, Open refuses each URL and sources_ stays empty, so
// the other methods have nothing to do.
bool NamesMailbox(const std::string& name) {
  return name.starts_with("imap://") || name.starts_with("imaps://");
}

namespace {

#if KORV_WITH_IMAP
// Asks at the terminal, without echo; false when stdin is no terminal.
bool AskPassword(const std::string& account, std::string& password) {
  if (!::isatty(STDIN_FILENO)) return false;
  termios old{};
  if (::tcgetattr(STDIN_FILENO, &old) != 0) return false;
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still echoes the newline while ECHO is off, so later output starts on a fresh line.
  quiet.c_lflag |= ECHONL;
  std::fprintf(stderr, "Password for %s: ", EscapeForTerminal(account).c_str());
  std::fflush(stderr);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  password.clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') password += static_cast<char>(c);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  // End of input before a newline counts as no answer, even if some characters were read.
  return c == '\n';
}
#endif

}  // namespace

MailboxInputs::MailboxInputs() = default;
MailboxInputs::~MailboxInputs() = default;

bool MailboxInputs::Open(std::vector<std::string>& names, const CommandArguments::Mailbox& options,
                         TerminalUi& ui) {
  std::vector<std::string> urls;
  std::vector<std::string> files;
  // Both lists keep the order of the command line; `names` is left with the files alone.
  for (std::string& name : names) (NamesMailbox(name) ? urls : files).push_back(std::move(name));
  names = std::move(files);
  bool ok = true;
  for (const std::string& text : urls) {
#if KORV_WITH_IMAP
    ImapUrl url;
    std::string error;
    if (!ParseImapUrl(text, url, error)) {
      // There is no parsed URL to show here, so the raw text is printed with its password taken
      // out.
      ui.Note(EscapeForTerminal(WithoutPassword(text)) + ": " + error);
      ok = false;
      continue;
    }
    MailboxRequest request;
    request.url = url;
    request.search = options.search;
    request.tls.caFile = options.caFile;
    request.tls.insecure = options.insecure;
    request.tls.timeoutSeconds = options.timeoutSeconds;
    request.all = options.all;
    request.stateDirectory = StateDirectory();
    CredentialSources from;
    from.passwordCommand = options.passwordCommand;
    from.ask = AskPassword;
    if (!ResolveCredentials(url, from, request.user, request.password, error)) {
      ui.Note(EscapeForTerminal(url.Shown()) + ": " + error);
      ok = false;
      // A mailbox that fails doesn't stop the others: with two URLs and the first refused, the
      // second is still opened and kept, and the result is false.
      continue;
    }
    auto mailbox = std::make_unique<ImapMailbox>();
    const bool opened = mailbox->Open(std::move(request), error);
    if (!opened) {
      ui.Note(EscapeForTerminal(mailbox->Account()) + ": " + error);
      ok = false;
      continue;
    }
    if (!mailbox->Remark().empty()) ui.Note(EscapeForTerminal(mailbox->Remark()));
    if (mailbox->Paths().empty())
      ui.Notice(EscapeForTerminal(mailbox->Account()) + ": no new message");
    // A mailbox without new messages is kept too, so Finish still reaches it, with an empty list.
    sources_.push_back(std::move(mailbox));
#else
    (void)options;
    ui.Note(EscapeForTerminal(text) + ": this korv32 was built without IMAP (libcurl)");
    ok = false;
#endif
  }
  return ok;
}

std::vector<std::string> MailboxInputs::Paths() const {
  std::vector<std::string> paths;
  for (const auto& s : sources_) paths.insert(paths.end(), s->Paths().begin(), s->Paths().end());
  return paths;
}

std::vector<std::pair<std::string, std::string>> MailboxInputs::ShownNames() const {
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& s : sources_)
    for (std::size_t i = 0; i < s->Paths().size(); ++i)
      names.emplace_back(s->Paths()[i], s->ShownNames()[i]);
  return names;
}

// The pointers stay owned by sources_ and are valid only while this object lives.
std::vector<InputSource*> MailboxInputs::Sources() const {
  std::vector<InputSource*> all;
  for (const auto& s : sources_) all.push_back(s.get());
  return all;
}

void MailboxInputs::Start() {
#if KORV_WITH_IMAP
  // The cast holds because Open puts nothing but ImapMailbox objects into sources_.
  for (const auto& s : sources_) static_cast<ImapMailbox*>(s.get())->Start();
#endif
}

void MailboxInputs::WaitForAll() {
#if KORV_WITH_IMAP
  for (const auto& s : sources_) static_cast<ImapMailbox*>(s.get())->WaitForAll();
#endif
}

bool MailboxInputs::Finish(const std::vector<std::pair<std::string, bool>>& decoded,
                           TerminalUi& ui) {
  const std::map<std::string, bool> byPath(decoded.begin(), decoded.end());
  bool ok = true;
  for (const auto& s : sources_) {
    std::vector<bool> mine;
    for (const std::string& path : s->Paths()) {
      const auto it = byPath.find(path);
      // One flag per path, in the order of Paths(). A path the run didn't list counts as not
      // decoded: for paths a and b with only (a, true) listed, `mine` is {true, false}.
      mine.push_back(it != byPath.end() && it->second);
    }
    std::string report;
    if (!s->Finish(mine, report)) {
      ui.Note(EscapeForTerminal(report));
      ok = false;
    }
  }
  return ok;
}

}  // namespace korv
