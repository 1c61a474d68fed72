// SPDX-License-Identifier: MIT
// Message boxes as the logic describes them, on QMessageBox.
#pragma once

#include <QMessageBox>

#include "host/message.h"

namespace korv {

// A box with the text, caption, icon and buttons of `message`; the first
// button is the default one.
void SetUpMessageBox(QMessageBox& box, const Message& message);
// The answer for the button that closed the box (Escape counts as Cancel, or
// as OK in a box that has no Cancel button).
Answer AnswerFor(const QMessageBox& box, const Message& message);

}  // namespace korv
