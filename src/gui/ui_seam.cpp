// SPDX-License-Identifier: MIT
#include "gui/ui_seam.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include "gui/message_box.h"

namespace korv {

Answer UiSeam::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(parent);
  SetUpMessageBox(box, message);
  box.exec();
  return AnswerFor(box, message);
}

int UiSeam::Exec(QDialog& dialog) { return dialog.exec(); }

QString UiSeam::AskText(QWidget* parent, const QString& caption, const QString& label, bool secret,
                        bool* ok, const QString& text) {
  return QInputDialog::getText(parent, caption, label,
                               secret ? QLineEdit::Password : QLineEdit::Normal, text, ok);
}

QStringList UiSeam::AskOpenFiles(QWidget* parent, const QString& caption,
                                 const QStringList& filters, const QString& folder) {
  QFileDialog dialog(parent, caption, folder);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The descriptions already name their patterns; the appended pattern group
  // is only for matching.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.value(0));
  // Wide enough for the Size, Type and Date columns to be read.
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(860, 520);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString UiSeam::AskDirectory(QWidget* parent, const QString& caption, const QString& folder) {
  return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool UiSeam::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void UiSeam::OpenUrlThen(const QUrl& url, std::function<void()> failed) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!url.isLocalFile() || opener.isEmpty()) {
    if (!OpenUrl(url)) failed();
    return;
  }
  // Not parented: closing the window must not kill an application that
  // xdg-open ran in its own place.
  auto* process = new QProcess;
  QObject::connect(process, &QProcess::finished, process,
                   [process, failed](int code, QProcess::ExitStatus status) {
                     // 3: no tool for this file type; 4: the open action failed.
                     if (status == QProcess::NormalExit && (code == 3 || code == 4)) failed();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, failed](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     failed();
                     process->deleteLater();
                   });
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->start(opener, {url.toLocalFile()});
}

}  // namespace korv
