#!/usr/bin/env bash
# Renders the icon's PNG sizes from quarvo.svg (rsvg-convert, Debian's
# librsvg2-bin). Run after a change of the SVG and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" quarvo.svg -o "quarvo-$size.png"
done
