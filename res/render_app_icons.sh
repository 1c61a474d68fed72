#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the application icon in the hicolor sizes installed beside the SVG
# (librsvg's rsvg-convert). Run after changing icons/korvane32.svg; the PNGs
# are kept in the tree so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" -o "icons/hicolor/${size}x${size}/korvane32.png" icons/korvane32.svg
done
