#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG of the program's icon from its SVG source (ImageMagick), for
# desktops that want a bitmap beside the scalable icon. The program itself
# draws every image from its SVG source.
set -euo pipefail
cd "$(dirname "$0")"
convert -density 768 -background none icons/korvane32.svg -resize 64x64 PNG32:icons/korvane32.png
