// SPDX-License-Identifier: MIT
// The places where the desktop program waits for the user: message boxes,
// modal dialogs, the file-open dialog and handing a file to the desktop.
// The program uses the real ones; the GUI tests put a scripted seam here to
// answer them.
#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

#include "host/message.h"

class QDialog;
class QWidget;

namespace korv {

class UiSeam {
 public:
  virtual ~UiSeam() = default;
  // A message box with the message's text, caption, buttons and icon.
  virtual Answer ShowMessage(QWidget* parent, const Message& message);
  // Runs a dialog modally; returns its result code.
  virtual int Exec(QDialog& dialog);
  // The file-open dialog with multiple selection, opening in `folder` (empty:
  // the dialog's own choice); empty when cancelled.
  virtual QStringList AskOpenFiles(QWidget* parent, const QString& caption,
                                   const QStringList& filters, const QString& folder);
  // The desktop's standard folder chooser, opening at `folder`; empty when cancelled.
  virtual QString AskDirectory(QWidget* parent, const QString& caption, const QString& folder);
  // A line of text, hidden as typed when `secret` (a password), starting as
  // `text`; `ok` false when cancelled.
  virtual QString AskText(QWidget* parent, const QString& caption, const QString& label,
                          bool secret, bool* ok, const QString& text = QString());
  // Opens a file or page with the user's associated application.
  virtual bool OpenUrl(const QUrl& url);
  // Opens url like OpenUrl without waiting; calls `failed` later if the
  // desktop has no application for it (xdg-open's exit status for a local
  // file, where xdg-open is installed).
  virtual void OpenUrlThen(const QUrl& url, std::function<void()> failed);
};

}  // namespace korv
