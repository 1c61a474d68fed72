#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves screenshots of the desktop program into docs/screenshots/ (./dev.sh
# screenshots builds the dev tree, which holds the driver, first). The program runs under Xvfb on
# the X11 platform; korv32_shots drives one sample session and saves its
# windows: once as usual, once at 2x scale ("_2x") and once with a dark
# palette ("_dark").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORV_BUILD_DIR:-build/dev}
tool=$build/tests/gui/korv32_shots
if [ ! -x "$tool" ]; then
  echo "screenshots: $tool is not built (cmake --build $build --target korv32_shots)" >&2
  exit 1
fi
mkdir -p docs/screenshots
unset WAYLAND_DISPLAY
shots() {  # screen, then arguments and environment for the tool
  local screen=$1
  shift
  xvfb-run -a -s "-screen 0 ${screen}x24" env QT_QPA_PLATFORM=xcb "$@"
}
shots 1280x800 "$tool" docs/screenshots
shots 2560x1600 QT_SCALE_FACTOR=2 "$tool" docs/screenshots --suffix=_2x
shots 1280x800 "$tool" docs/screenshots --dark --suffix=_dark
# The user guide shows some of them beside itself.
mkdir -p res/help/screenshots
cp docs/screenshots/{main_window,main_window_2x,main_window_dark,filename_dialog,summary,main_window_after_run}.png \
  res/help/screenshots/
ls -l docs/screenshots/*.png
