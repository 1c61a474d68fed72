// SPDX-License-Identifier: MIT
// The desktop program's entry, in the module korv32 loads when a display is
// there, so that the terminal front end runs without Qt in the process.
#include "gui/gui_entry.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/korv_app.h"
#include "gui/translations.h"

namespace {

// The platforms asked for: "-platform NAME" on the command line, else
// QT_QPA_PLATFORM ("wayland;xcb" names fallbacks), each without its
// ":options". Empty when Qt picks its own.
QStringList AskedPlatforms(int argc, char** argv) {
  QString asked;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-platform") == 0) asked = QString::fromLocal8Bit(argv[i + 1]);
  }
  if (asked.isEmpty()) asked = qEnvironmentVariable("QT_QPA_PLATFORM");
  QStringList names;
  for (const QString& entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    names << entry.section(QLatin1Char(':'), 0, 0).trimmed();
  return names;
}

// Whether a platform plugin for one of the asked platforms is installed
// (libqNAME*.so, as "wayland" is libqwayland-generic.so). Qt aborts the
// process when none of them loads, so this is asked before it starts.
bool PlatformPluginInstalled(const QStringList& names) {
  QStringList dirs = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                         .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  for (const QString& dir :
       qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    dirs << dir + QStringLiteral("/platforms");
  for (const QString& name : names)
    for (const QString& dir : dirs)
      if (!QDir(dir)
               .entryList({QStringLiteral("libq") + name + QStringLiteral("*.so")}, QDir::Files)
               .isEmpty())
        return true;
  return false;
}

}  // namespace

extern "C" int korv32_gui_main(int argc, char** argv) {
  const QStringList asked = AskedPlatforms(argc, argv);
  if (!asked.isEmpty() && !PlatformPluginInstalled(asked)) {
    std::fprintf(stderr,
                 "korv32: the desktop program can't start (no Qt platform plugin for '%s'); "
                 "using the terminal\n",
                 asked.join(QLatin1Char(';')).toLocal8Bit().constData());
    return kGuiNoPlatform;
  }
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Korvane32"));
  QApplication::setDesktopFileName(QStringLiteral("korvane32"));
  korv::InstallTranslations(app);
  // "--" stays: the command line's parser ends the options there.
  std::vector<std::string> args(argv + 1, argv + argc);
  korv::CKorvApp korvApp;
  return korvApp.Run(args);
}
