#!/usr/bin/env bash
# Renders packaging/icons/velmora.svg into the PNG sizes the desktop menus and
# the window title bars use. The PNGs are kept in the repository, so that
# building needs no SVG renderer; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/icons/velmora.svg -o "packaging/icons/velmora-$size.png"
done
