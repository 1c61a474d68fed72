// SPDX-License-Identifier: MIT
// The user's language: Qt's own catalogue for the standard dialogs and
// buttons, the program's catalogue where one is installed, and the one door
// through which the core's texts reach the screen.
#pragma once

#include <QLocale>
#include <QString>
#include <string_view>

class QCoreApplication;

namespace korv {

// Loads "qtbase_LANG.qm" from `qtDir` and "korvane32_LANG.qm" from
// `programDir` for `locale`, each only where it exists, and installs them in
// `app` (which owns them). Returns how many were installed.
int InstallTranslations(QCoreApplication& app, const QLocale& locale, const QString& qtDir,
                        const QString& programDir);
// The same for the user's locale from Qt's and the program's installed places.
int InstallTranslations(QCoreApplication& app);

// The directory of the program's catalogues: share/korvane32/translations
// beside the executable in a build tree, else where it is installed.
QString ProgramCatalogueDirectory();

// A text of the core (message box text or caption, status line) as the user
// reads it: translated where the catalogue has it, by the rule of
// host/message_lookup.h (fixed lines and leads; names and paths as they are).
QString CoreText(std::string_view text);

}  // namespace korv
