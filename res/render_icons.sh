#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG images the program loads from their SVG sources (ImageMagick).
# Run after changing an SVG; the PNGs are kept in the tree so that building
# needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
render() {  # svg png width height
  convert -density 768 -background none "$1" -resize "$3x$4" "PNG32:$2"
}
for svg in toolbar/*.svg; do render "$svg" "${svg%.svg}.png" 35 26; done
for svg in icons/folder_*.svg; do render "$svg" "${svg%.svg}.png" 16 16; done
render icons/korvane32.svg icons/korvane32.png 64 64
