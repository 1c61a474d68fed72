// SPDX-License-Identifier: MIT
// Whether a display server answers, asked without Qt: the launcher uses it
// to pick the desktop program or the terminal front end.
#pragma once

namespace korv {

// Connects to the X server named by DISPLAY (through libxcb, loaded for the
// question) and disconnects again. False when it can't be reached or the
// library is missing, in which case Qt's X11 platform couldn't start either.
bool CanOpenX11Display();

// The same for the Wayland compositor named by WAYLAND_DISPLAY.
bool CanOpenWaylandDisplay();

}  // namespace korv
