#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves screenshots of the desktop program into docs/screenshots/ (./dev.sh
# screenshots builds the release tree first). The program runs under Xvfb on
# the X11 platform; korv32_shots drives one sample session and saves its windows.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORV_BUILD_DIR:-build/release}
tool=$build/tests/gui/korv32_shots
if [ ! -x "$tool" ]; then
  echo "screenshots: $tool is not built (cmake --build $build --target korv32_shots)" >&2
  exit 1
fi
mkdir -p docs/screenshots
unset WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb "$tool" docs/screenshots
ls -l docs/screenshots/*.png
