// SPDX-License-Identifier: MIT
#include "gui/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace korv {

bool QtClipboard::HasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

bool QtClipboard::GetText(std::string& text) {
  if (!HasText()) return false;
  // The text up to its first NUL, as the logic expects of plain text.
  const QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
  const qsizetype nul = bytes.indexOf('\0');
  text.assign(bytes.constData(), static_cast<std::size_t>(nul < 0 ? bytes.size() : nul));
  return true;
}

bool QtClipboard::SetText(const std::string& text) {
  // Text on a Linux clipboard has LF line ends (editors show a CR as ^M);
  // the decoders read either.
  QString lf = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(lf);
  return true;
}

void QtClipboard::Empty() { QGuiApplication::clipboard()->clear(); }

}  // namespace korv
