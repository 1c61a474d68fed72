// SPDX-License-Identifier: MIT
#include "gui/padded_style.h"

#include <QApplication>
#include <QStyleOption>

namespace korv {

QSize PaddedStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const {
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  if (type == CT_PushButton && option != nullptr) {
    // Most of a character's width on either side, a little above and below.
    const int em = option->fontMetrics.horizontalAdvance(QLatin1Char('M'));
    s.rwidth() += em;
    s.rheight() += em / 4;
  }
  return s;
}

void PaddedStyle::Install() {
  if (qobject_cast<PaddedStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new PaddedStyle(QApplication::style()->name()));
}

}  // namespace korv
