// SPDX-License-Identifier: MIT
// The platform's style with room around the text of push buttons, so that no
// caption touches its button's border (whatever the font or scale).
#pragma once

#include <QProxyStyle>

namespace korv {

class PaddedStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit PaddedStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

  // Puts the style on the application unless it is there already.
  static void Install();
};

}  // namespace korv
