// SPDX-License-Identifier: MIT
// The desktop program's entry, in the module korv32 loads when a display is
// there, so that the terminal front end runs without Qt in the process.
#include "gui/gui_entry.h"

#include <QApplication>
#include <cstring>
#include <string>
#include <vector>

#include "gui/korv_app.h"
#include "gui/translations.h"

extern "C" int korv32_gui_main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Korvane32"));
  QApplication::setDesktopFileName(QStringLiteral("korvane32"));
  korv::InstallTranslations(app);
  std::vector<std::string> args;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
      optionsEnded = true;
      continue;
    }
    args.emplace_back(argv[i]);
  }
  korv::CKorvApp korvApp;
  return korvApp.Run(args);
}
