// SPDX-License-Identifier: MIT
// korv32. Where a display is there the desktop program runs: a command line
// that names an operation runs it with the dialogs and never shows the main
// window; long options do as their switches do. Where none can be had, and
// for what only the terminal does (--console, --help, --version, --list,
// standard input or output, ...), the terminal front end runs instead. The desktop program lives in
// a module of its own (korv32_qt.so), loaded only when it is wanted, so that the terminal front end
// starts without Qt in the process. Built without the desktop program (KORV_WITH_GUI unset), korv32
// is the terminal front end alone.
#if KORV_WITH_GUI
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli_entry.h"
#include "codecs/kernel_level.h"
#include "gui/gui_entry.h"
#include "launcher/display_probe.h"
#include "platform/files.h"

#ifndef KORV_GUI_MODULE_INSTALLED
#define KORV_GUI_MODULE_INSTALLED ""
#endif

#if KORV_WITH_GUI
namespace {

using GuiMain = int (*)(int, char**);

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// A display is there when X11 or Wayland is, or when the command line asks
// Qt for a platform of its own ("-platform offscreen", "-platform vnc", ...).
// QT_QPA_PLATFORM inherited from the environment alone does not count: test
// and build environments set it for their own windows, and a program started
// from there must not wait for answers in dialogs nobody can see.
//
// A set DISPLAY or WAYLAND_DISPLAY is not enough: a stale one (a closed ssh
// forwarding, a sudo or cron environment) makes Qt abort while it starts. So
// the server is asked once, through the client libraries Qt itself would
// load, before anything of Qt is in the process.
bool DisplayAvailable(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-platform") == 0) return true;
  }
  const bool x11 = EnvSet("DISPLAY") && korv::CanOpenX11Display();
  if (x11) return true;
  if (EnvSet("WAYLAND_DISPLAY") && korv::CanOpenWaylandDisplay()) {
    // Only Wayland answers: Qt must not try a stale X display first.
    if (!EnvSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "wayland", 1);
    return true;
  }
  return false;
}

// Whether one of the platforms QT_QPA_PLATFORM asks for ("wayland;xcb" names
// fallbacks) has its server: Qt aborts the process when none starts, as
// "wayland" does with only an X display. Platforms without a server of their
// own (offscreen, vnc, ...) are left to Qt; "-platform" on the command line
// was asked for on purpose.
bool AskedPlatformReachable(int argc, char** argv, std::string& asked) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-platform") == 0) return true;
  }
  const char* env = std::getenv("QT_QPA_PLATFORM");
  if (env == nullptr || *env == '\0') return true;
  asked = env;
  std::size_t start = 0;
  while (start <= asked.size()) {
    std::size_t end = asked.find(';', start);
    if (end == std::string::npos) end = asked.size();
    std::string name = asked.substr(start, end - start);
    name = name.substr(0, name.find(':'));
    start = end + 1;
    if (name.empty()) continue;
    if (name == "xcb") {
      if (EnvSet("DISPLAY") && korv::CanOpenX11Display()) return true;
    } else if (name.compare(0, 7, "wayland") == 0) {
      if (EnvSet("WAYLAND_DISPLAY") && korv::CanOpenWaylandDisplay()) return true;
    } else {
      return true;
    }
  }
  return false;
}

// The module beside the program (a build tree), else where it is installed.
// Only these two places are tried: never a search path.
GuiMain LoadGui(std::string& error) {
  const std::string dir = korv::ExecutableDirectory();
  for (const std::string& path :
       {dir + kGuiModuleName, dir + KORV_GUI_MODULE_INSTALLED + kGuiModuleName}) {
    if (!korv::FileExists(path)) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      error = dlerror();
      continue;
    }
    if (void* entry = dlsym(module, kGuiEntryName)) return reinterpret_cast<GuiMain>(entry);
    error = path + ": no entry " + kGuiEntryName;
  }
  if (error.empty()) error = std::string(kGuiModuleName) + " not found beside " + dir;
  return nullptr;
}

}  // namespace
#endif  // KORV_WITH_GUI

int main(int argc, char** argv) {
  // The one place the kernel override is read (docs/usage.md, "Environment"):
  // KORV32_KERNEL=scalar|sse2|ssse3|avx2 lowers the vector kernels the codecs
  // run, to compare them or to test each; what this CPU lacks is refused.
  const std::string kernelNote = korv::ChooseKernelLevel(std::getenv("KORV32_KERNEL"));
  if (!kernelNote.empty()) std::fprintf(stderr, "korv32: %s\n", kernelNote.c_str());
#if KORV_WITH_GUI
  if (korv::WantsTerminal(argc, argv) || !DisplayAvailable(argc, argv))
    return korv::RunTerminal(argc, argv);
  std::string asked;
  if (!AskedPlatformReachable(argc, argv, asked)) {
    std::fprintf(stderr,
                 "korv32: the desktop program can't start (no display for QT_QPA_PLATFORM=%s); "
                 "using the terminal\n",
                 asked.c_str());
    return korv::RunTerminal(argc, argv);
  }
  std::string error;
  if (GuiMain gui = LoadGui(error)) {
    const int status = gui(argc, argv);
    if (status != kGuiNoPlatform) return status;
    return korv::RunTerminal(argc, argv);
  }
  std::fprintf(stderr, "korv32: the desktop program can't be loaded (%s); using the terminal\n",
               error.c_str());
#endif
  return korv::RunTerminal(argc, argv);
}
