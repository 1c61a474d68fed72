// SPDX-License-Identifier: MIT
// CAboutDlg, "About...": version, credits, a contact text the user can select
// and copy but not change, and the own-risk notice.
#pragma once

#include <QDialog>

namespace korv {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);

  static const char* const kContactText;
};

}  // namespace korv
