// SPDX-License-Identifier: MIT
// The scripted seam of the GUI tests: records every message box and answers
// it from a script, and hands each modal dialog, once it is on screen, to the
// next handler queued for its object name.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/ui_seam.h"

namespace korv::test {

class ScriptSeam : public UiSeam {
 public:
  using Handler = std::function<void(QDialog&)>;

  // --- what was shown ---
  std::vector<Message> messages;
  std::vector<QString> dialogs;  // object names, in the order they ran
  std::vector<QUrl> opened;

  // --- the script ---
  std::deque<Answer> answers;  // empty: the box's first button (OK, Yes)
  std::deque<QStringList> openFiles;
  bool openSucceeds = true;

  // Queues a handler for the next dialog with this object name.
  void On(const QString& dialog, Handler handler) {
    handlers_.push_back({dialog, std::move(handler)});
  }
  bool AllHandled() const { return handlers_.empty(); }

  Answer ShowMessage(QWidget*, const Message& message) override {
    messages.push_back(message);
    if (!answers.empty()) {
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return message.buttons == Buttons::Ok || message.buttons == Buttons::OkCancel ? Answer::Ok
                                                                                  : Answer::Yes;
  }

  int Exec(QDialog& dialog) override {
    dialogs.push_back(dialog.objectName());
    Handler handler;
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == dialog.objectName()) {
        handler = std::move(it->second);
        handlers_.erase(it);
        break;
      }
    }
    const bool progress = dialog.objectName() == QLatin1String("CDecodeDlg") ||
                          dialog.objectName() == QLatin1String("CEncodeDlg");
    QPointer<QDialog> d(&dialog);
    if (handler) {
      QTimer::singleShot(0, &dialog, [d, handler] {
        if (d) handler(*d);
      });
    } else if (!progress) {
      // Nothing scripted: leave the dialog as Escape would.
      QTimer::singleShot(0, &dialog, [d] {
        if (d) d->reject();
      });
    }
    return dialog.exec();
  }

  QStringList AskOpenFiles(QWidget*, const QString&, const QStringList& filters,
                           const QString& folder) override {
    filters_ = filters;
    folder_ = folder;
    if (openFiles.empty()) return {};
    QStringList files = openFiles.front();
    openFiles.pop_front();
    return files;
  }
  // Each answers one folder chooser; none left: cancelled.
  std::deque<QString> directories;
  QString AskDirectory(QWidget*, const QString& caption, const QString& folder) override {
    folder_ = folder;
    directoryCaption = caption;
    if (directories.empty()) return {};
    QString dir = directories.front();
    directories.pop_front();
    return dir;
  }
  QString directoryCaption;

  // Each answers one line of text asked for (a URL, a password); none left:
  // cancelled. What was asked is kept, with whether it was hidden.
  std::deque<QString> texts;
  std::vector<std::pair<QString, bool>> askedTexts;
  QString AskText(QWidget*, const QString&, const QString& label, bool secret, bool* ok,
                  const QString&) override {
    askedTexts.emplace_back(label, secret);
    *ok = !texts.empty();
    if (texts.empty()) return {};
    QString text = texts.front();
    texts.pop_front();
    return text;
  }

  const QStringList& LastFilters() const { return filters_; }
  const QString& LastFolder() const { return folder_; }

  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    return openSucceeds;
  }
  void OpenUrlThen(const QUrl& url, std::function<void()> failed) override {
    if (!OpenUrl(url)) failed();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const Message& m : messages) texts.push_back(m.text);
    return texts;
  }

 private:
  std::deque<std::pair<QString, Handler>> handlers_;
  QStringList filters_;
  QString folder_;
};

// Clicks the button with this object name; false when there is none or it is disabled.
inline bool Click(QWidget& parent, const char* name) {
  auto* b = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (b == nullptr || !b->isEnabled()) return false;
  b->click();
  return true;
}

// Double-clicks a list entry once the list has laid out its items.
inline void DoubleClick(QAbstractItemView& list, int row) {
  QTest::qWait(20);
  const QModelIndex index = list.model()->index(row, 0);
  list.scrollTo(index);
  QCoreApplication::processEvents();
  const QPoint at = list.visualRect(index).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace korv::test
