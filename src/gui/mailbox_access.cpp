// SPDX-License-Identifier: MIT
#include "gui/mailbox_access.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "gui/ui_seam.h"
#include "host/message.h"
#if KORV_WITH_IMAP
#include "imap/credentials.h"
#include "imap/imap_mailbox.h"
#include "imap/imap_state.h"
#include "imap/imap_url.h"
#endif

namespace korv {

namespace {

// Logs in to the IMAP mailboxes of the file list and lets a decode read their messages in place of
// the URL entries. For one decode, Expand opens the mailboxes and builds the flat input list,
// Opener supplies the function that reads from them, and Finish reports back to them and folds the
// results. All three share open_, kept in the order of the mailbox entries, so Finish must get the
// same list as Expand. A password typed in Ask stays in passwords_ and spares the question in
// Expand.
QString Tr(const char* text) { return QCoreApplication::translate("MailboxAccess", text); }

constexpr const char* kCaption = "Add Mailbox";

}  // namespace

bool IsMailboxEntry(const std::string& entry) {
  return entry.starts_with("imap://") || entry.starts_with("imaps://");
}

MailboxAccess::MailboxAccess(UiSeam& seam) : seam_(seam) {}
MailboxAccess::~MailboxAccess() = default;

// Fills `opened` only on success; a failure has been shown to the user by the time it returns
// false.
bool MailboxAccess::Login(QWidget* parent, const std::string& text, bool askAgain,
                          std::unique_ptr<InputSource>& opened) {
#if KORV_WITH_IMAP
  ImapUrl url;
  std::string error;
  auto fail = [&](const std::string& why) {
    // The URL may carry a password, so it is stripped before the text goes on screen.
    seam_.ShowMessage(parent,
                      {WithoutPassword(text) + "\n" + why, kCaption, Buttons::Ok, Icon::Error});
    return false;
  };
  if (!ParseImapUrl(text, url, error)) return fail(error);
  MailboxRequest request;
  request.url = url;
  request.stateDirectory = StateDirectory();
  CredentialSources from;
  const auto held = passwords_.find(text);
  std::string asked;
  from.ask = [&](const std::string& account, std::string& password) {
    // A held password answers without a question, except from Ask, where the user must be able to
    // type a new one.
    if (held != passwords_.end() && !askAgain) {
      password = held->second;
      return true;
    }
    bool ok = false;
    const QString typed =
        seam_.AskText(parent, Tr("Password"),
                      Tr("Password for %1:").arg(QString::fromStdString(account)), true, &ok);
    if (!ok) return false;
    // `asked` stays empty when the held password was used, so only a freshly typed one is stored
    // further down.
    asked = password = typed.toStdString();
    return true;
  };
  if (!ResolveCredentials(url, from, request.user, request.password, error)) return fail(error);
  auto mailbox = std::make_unique<ImapMailbox>();
  if (!mailbox->Open(std::move(request), error)) {
    // Forgotten after a failed opening, so that the next attempt asks again instead of repeating
    // the same password.
    passwords_.erase(text);
    return fail(error);
  }
  // Stored only after the mailbox opened. The key is the whole URL, so two folders of one account
  // are asked for separately.
  if (!asked.empty()) passwords_[text] = asked;
  opened = std::move(mailbox);
  return true;
#else
  (void)askAgain;
  (void)opened;
  seam_.ShowMessage(parent, {text + "\nThis program was built without IMAP (libcurl).", kCaption,
                             Buttons::Ok, Icon::Error});
  return false;
#endif
}

std::string MailboxAccess::Ask(QWidget* parent, const std::string& last) {
  bool ok = false;
  const QString typed = seam_.AskText(
      parent, Tr("Add Mailbox"), Tr("Mailbox URL (imaps://user@mail.example.org/INBOX):"), false,
      &ok, QString::fromStdString(last.empty() ? "imaps://" : last));
  const std::string url = typed.trimmed().toStdString();
  if (!ok || url.empty()) return {};
  // Dropped on return: this login is only a check, and Expand logs in anew.
  std::unique_ptr<InputSource> opened;
  if (!Login(parent, url, true, opened)) return {};
  return url;
}

bool MailboxAccess::Expand(QWidget* parent, const FileList& files, const FileList* names,
                           FileList& expanded, FileList& shown) {
  // Mailboxes left from an earlier run would shift the positions Finish counts by.
  open_.clear();
  expanded.clear();
  shown.clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& entry = files[i];
    if (!IsMailboxEntry(entry)) {
      expanded.push_back(entry);
      // Falls back to the entry itself when `names` is missing or too short.
      shown.push_back(names && i < names->size() ? (*names)[i] : entry);
      continue;
    }
    std::unique_ptr<InputSource> opened;
    if (!Login(parent, entry, false, opened)) {
      open_.clear();
      return false;
    }
    expanded.insert(expanded.end(), opened->Paths().begin(), opened->Paths().end());
    shown.insert(shown.end(), opened->ShownNames().begin(), opened->ShownNames().end());
    open_.push_back(std::move(opened));
  }
#if KORV_WITH_IMAP
  // Started only after every login has succeeded. The cast holds because Login fills open_ with
  // nothing but ImapMailbox objects in this build.
  for (auto& source : open_) static_cast<ImapMailbox*>(source.get())->Start();
#endif
  return true;
}

std::function<std::unique_ptr<ByteSource>(const std::string&, FileCause&)> MailboxAccess::Opener() {
  if (open_.empty()) return {};
  // The function looks into open_ at each call, so it must be used before Finish empties that list
  // and while this object lives. A path no mailbox holds is opened as a plain file.
  return [this](const std::string& path, FileCause& cause) -> std::unique_ptr<ByteSource> {
    for (auto& source : open_)
      if (source->Holds(path)) return source->Open(path, cause);
    return FileSource::Open(path, cause);
  };
}

bool MailboxAccess::Finish(QWidget* parent, const FileList& files, const FileList& expanded,
                           DecodeOutcome* outcome) {
  std::vector<InputResult> results = outcome ? outcome->inputs : std::vector<InputResult>();
  // Inputs the decode never got to, or all of them without an outcome, count as NotReached; every
  // index into `expanded` is then valid here too.
  results.resize(expanded.size(), InputResult::NotReached);
  auto whole = [](InputResult r) {
    return r == InputResult::Written || r == InputResult::NoAttachment;
  };
  bool ok = true;
  std::size_t at = 0;  // in expanded
  std::size_t mailbox = 0;
  std::vector<InputResult> folded;
  for (const std::string& entry : files) {
    if (!IsMailboxEntry(entry)) {
      folded.push_back(results[at++]);
      continue;
    }
    InputSource& source = *open_[mailbox++];
    const std::size_t count = source.Paths().size();
    std::vector<bool> decoded;
    // A mailbox's entry shows the worst of its messages; one with nothing
    // new counts as without attachments.
    InputResult worst = InputResult::NoAttachment;
    // The first result that isn't whole stays: Written, Failed, NotReached gives Failed.
    for (std::size_t i = 0; i < count; ++i, ++at) {
      decoded.push_back(whole(results[at]));
      if (results[at] == InputResult::Written && worst == InputResult::NoAttachment)
        worst = InputResult::Written;
      if (!whole(results[at]) && whole(worst)) worst = results[at];
    }
    std::string report;
    // Each mailbox is finished even if an earlier one failed. A failure here turns a whole entry
    // into Failed but leaves a result that was already not whole.
    if (!source.Finish(decoded, report)) {
      ok = false;
      if (whole(worst)) worst = InputResult::Failed;
      seam_.ShowMessage(parent, {report, kCaption, Buttons::Ok, Icon::Error});
    }
    folded.push_back(worst);
  }
  if (outcome) outcome->inputs = std::move(folded);
  open_.clear();
  return ok;
}

}  // namespace korv
