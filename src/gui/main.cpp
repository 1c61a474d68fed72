// korv32, the desktop program. A command line that names an operation runs it
// with the dialogs and never shows the main window. Where no display can be
// had, and for --console, --help and --version, the terminal front end runs
// instead, before any Qt object exists.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_entry.h"
#include "gui/korv_app.h"

namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// A display is there when X11 or Wayland is, or when the command line asks
// Qt for a platform of its own ("-platform offscreen", "-platform vnc", ...).
// QT_QPA_PLATFORM inherited from the environment alone does not count: test
// and build environments set it for their own windows, and a program started
// from there must not wait for answers in dialogs nobody can see.
bool DisplayAvailable(int argc, char** argv) {
  if (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-platform") == 0) return true;
  }
  return false;
}

// Options of our own ("--x") other than those the terminal entry takes
// itself go there too, so that it can report them.
bool HasLongOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strncmp(argv[i], "--", 2) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (korv::WantsTerminal(argc, argv) || HasLongOption(argc, argv) || !DisplayAvailable(argc, argv))
    return korv::RunTerminal(argc, argv);

  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Korvane32"));
  QApplication::setDesktopFileName(QStringLiteral("korvane32"));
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
