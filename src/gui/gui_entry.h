// SPDX-License-Identifier: MIT
// The entry of the desktop program's module (korv32_qt.so), looked up by name.
#pragma once

inline constexpr const char* kGuiEntryName = "korv32_gui_main";
inline constexpr const char* kGuiModuleName = "korv32_qt.so";

// The desktop program with the process's arguments; returns the exit status.
extern "C" __attribute__((visibility("default"))) int korv32_gui_main(int argc, char** argv);
