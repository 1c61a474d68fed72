// SPDX-License-Identifier: MIT
#include "gui/drop_highlight.h"

#include <QEvent>
#include <QPainter>

namespace korv {

// Paints a frame and a translucent wash over the target, as a child widget that starts hidden. An
// event filter on the target keeps the two the same size, even while hidden.
DropHighlight::DropHighlight(QWidget* target) : QWidget(target) {
  setObjectName(QStringLiteral("dropHighlight"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  target->installEventFilter(this);
  setGeometry(target->rect());
  hide();
}

void DropHighlight::SetShown(bool shown) {
  if (shown == isVisible()) return;
  if (shown) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  setVisible(shown);
}

bool DropHighlight::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void DropHighlight::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor wash = palette().color(QPalette::Highlight);
  wash.setAlpha(40);
  p.fillRect(rect(), wash);
  QPen pen(palette().color(QPalette::Highlight));
  const int width = 3;
  pen.setWidth(width);
  p.setPen(pen);
  // Qt centres the pen on the outline, so the rectangle shrinks by 1 at the left and top and 2 at
  // the right and bottom, keeping the 3 pixel frame inside.
  p.drawRect(rect().adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
}

}  // namespace korv
