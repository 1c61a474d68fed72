// SPDX-License-Identifier: MIT
#include "gui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace korv {

namespace {

// Wide enough for the start of a path, the ellipsis and a short name.
constexpr int kMinimumChars = 24;

}  // namespace

// Keeps the whole text in full_ and gives QLabel a copy cut to the present width. A new text, a
// resize or a font change cuts it again from full_, so nothing is lost when the label widens.
ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

void ElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  setAccessibleDescription(text);
  Elide();
  updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const int lines = static_cast<int>(full_.count(QLatin1Char('\n'))) + 1;
  return {fm.averageCharWidth() * kMinimumChars, fm.lineSpacing() * lines};
}

// Measures full_, not the shortened text on show, so a layout can give back the room once there is
// some.
QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  int width = 0;
  for (const QString& line : full_.split(QLatin1Char('\n')))
    width = std::max(width, fm.horizontalAdvance(line));
  const QSize least = minimumSizeHint();
  return {std::max(width + 2 * margin() + 2, least.width()), least.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) Elide();
}

void ElidedLabel::Elide() {
  const QFontMetrics fm(font());
  const int room = std::max(0, contentsRect().width() - 2 * margin());
  QStringList lines = full_.split(QLatin1Char('\n'));
  // Each line is cut by itself, so the number of lines stays what minimumSizeHint counted. A room
  // of 0 is allowed.
  for (QString& line : lines) line = fm.elidedText(line, Qt::ElideMiddle, room);
  QLabel::setText(lines.join(QLatin1Char('\n')));
}

}  // namespace korv
