// SPDX-License-Identifier: MIT
// A label for paths and file names: a line wider than the label is shortened
// in the middle with an ellipsis, so that both the start of the path and the
// file name stay in sight; the whole text is the tool tip and the accessible
// description. Its least width is a few characters, so a long name never
// forces its window wider.
#pragma once

#include <QLabel>

namespace korv {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent);

  // The text to show, one or more lines.
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Elide();

  QString full_;
};

}  // namespace korv
