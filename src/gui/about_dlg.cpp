// SPDX-License-Identifier: MIT
#include "gui/about_dlg.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/version_info.h"
#include "gui/object_names.h"
#include "gui/svg_icon.h"

namespace korv {

// Four lines joined by CR LF, no line end after the last.
const char* const CAboutDlg::kContactText =
    "Korvane32 for Linux\r\n"
    "The user guide: Help, Contents (F1)\r\n"
    "Questions and bug reports: the project's issue tracker\r\n"
    "Please include the version and the input that failed.";

// Creates the labels, text boxes and button first, then places them in a grid and connects OK.
// Each widget gets the dialog as parent, so Qt deletes them with it and no pointer needs to be
// kept.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(tr("About..."));

  // The version is filled in after tr(), so the lookup key stays the same from release to release.
  auto* version = new QLabel(tr(" Korvane32 %1\n Decoder and encoder for mail and news")
                                 .arg(QString::fromLatin1(kReleaseVersion)),
                             this);
  version->setObjectName(QStringLiteral("version"));
  auto* icon = new QLabel(this);
  icon->setPixmap(SvgIcon(QStringLiteral(":/icons/korvane32.svg")).pixmap(40, 40));
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(ObjName("btn", 1));
  ok->setDefault(true);
  auto* date = new QLabel(tr("Released: %1").arg(QString::fromLatin1(kReleaseDate)), this);
  date->setObjectName(QStringLiteral("released"));
  auto* credits = new QLabel(tr("Written by the\nKorvane32 team"), this);
  auto* contact = new QPlainTextEdit(this);
  contact->setObjectName(ObjName("edit", 1020));
  contact->setAccessibleName(tr("Contact"));
  // Selectable and copyable, never changed.
  contact->setReadOnly(true);
  // The CR LF pairs are replaced only after tr(), which finds a translation by the exact source
  // text.
  contact->setPlainText(tr(kContactText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Four lines of text get the height of five, which leaves room for the frame and margins; a line
  // that wraps may need scrolling.
  contact->setFixedHeight(contact->fontMetrics().lineSpacing() * 5);
  auto* notice = new QLabel(
      tr("This program is provided as is, without any warranty. You use it at your own risk."),
      this);
  // Unwrapped, this sentence would force the dialog to be as wide as its full length.
  notice->setWordWrap(true);
  // The licence the program is distributed under, readable and copyable.
  auto* licence = new QPlainTextEdit(this);
  licence->setObjectName(QStringLiteral("licence"));
  licence->setAccessibleName(tr("Licence"));
  licence->setReadOnly(true);
  // Shown without tr(), so the wording is the same in every interface language.
  licence->setPlainText(QString::fromUtf8(LicenceText()));
  licence->setFixedHeight(licence->fontMetrics().lineSpacing() * 8);

  auto* layout = new QGridLayout(this);
  layout->addWidget(version, 0, 0);
  layout->addWidget(icon, 0, 1);
  layout->addWidget(ok, 0, 2);
  layout->addWidget(date, 1, 0);
  // Spans columns 1 and 2, below both the icon and OK.
  layout->addWidget(credits, 1, 1, 1, 2);
  layout->addWidget(contact, 2, 0, 1, 3);
  layout->addWidget(notice, 3, 0, 1, 3);
  layout->addWidget(licence, 4, 0, 1, 3);
  // Extra width goes to column 0, which keeps the icon and OK at the right edge.
  layout->setColumnStretch(0, 1);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korv
