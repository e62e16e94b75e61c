#!/bin/sh
# Draws the PNG icons of the desktop's icon theme from resources/vantry.svg
# (rsvg-convert, Debian's librsvg2-bin). They are kept in the tree, so a build
# needs neither the tool nor the SVG's font; run this again after the SVG changed.
set -eu
cd "$(dirname "$0")/../resources"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" vantry.svg -o "icons/${size}x${size}/vantry.png"
done
