// SPDX-License-Identifier: MIT
#include "gui/message_box.h"

#include <QAbstractButton>

#include "gui/object_names.h"
#include "gui/translations.h"

namespace korv {

namespace {

// Turns a Message from the logic into a QMessageBox, and the button that closed the box back into
// an Answer. SetUpMessageBox comes before the box is shown and AnswerFor after it has closed, both
// with the same Message, since its button set decides the fallback answer.
QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::Error:
      return QMessageBox::Critical;
    case Icon::Warning:
      return QMessageBox::Warning;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void SetUpMessageBox(QMessageBox& box, const Message& message) {
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(CoreText(message.caption));
  box.setText(CoreText(message.text));
  // Keeps markup characters in a message literal; under Qt's default, AutoText, they could be
  // rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(QtIcon(message.icon));
  switch (message.buttons) {
    case Buttons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case Buttons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // defaultNo only moves the Enter key to No; Escape answers No either way.
      box.setDefaultButton(message.defaultNo ? QMessageBox::No : QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
}

Answer AnswerFor(const QMessageBox& box, const Message& message) {
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default:
      break;
  }
  // Reached when no button closed the box: clickedButton() is then null and standardButton() gives
  // NoButton. A YesNo box therefore yields Cancel here, although it has no such button.
  return message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

}  // namespace korv
