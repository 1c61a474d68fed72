// SPDX-License-Identifier: MIT
// The sign that a drag over the window would be taken: a frame and a light
// wash in the highlight colour over the widget it covers (the file list),
// shown while files that can be dropped hover and gone when they leave or
// land. It takes no mouse input, so the drag reaches the window as before.
#pragma once

#include <QWidget>

namespace korv {

class DropHighlight : public QWidget {
 public:
  // Covers `target` and follows its size.
  explicit DropHighlight(QWidget* target);

  void SetShown(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korv
