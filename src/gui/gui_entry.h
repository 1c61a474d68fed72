// SPDX-License-Identifier: MIT
// The entry of the desktop program's module (korv32_qt.so), looked up by name.
#pragma once

inline constexpr const char* kGuiEntryName = "korv32_gui_main";
inline constexpr const char* kGuiModuleName = "korv32_qt.so";

// What the entry returns, before anything else happens, when Qt has no
// platform plugin for the platform asked for: the terminal front end runs
// instead. No exit status is negative.
inline constexpr int kGuiNoPlatform = -1;

// The desktop program with the process's arguments; returns the exit status
// (or kGuiNoPlatform).
extern "C" __attribute__((visibility("default"))) int korv32_gui_main(int argc, char** argv);
