#!/usr/bin/env bash
# Renders the program's icon (data/desktop/icons/com.korvan.Tavinor.svg) into the PNG sizes the
# menus use, beside it: data/desktop/icons/<n>x<n>/com.korvan.Tavinor.png. The PNGs are committed,
# so the build needs no SVG renderer; run this again after the SVG changes (needs rsvg-convert,
# Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../../data/desktop/icons"
svg=com.korvan.Tavinor.svg
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "${n}x${n}"
  rsvg-convert -w "$n" -h "$n" "$svg" -o "${n}x${n}/com.korvan.Tavinor.png"
done
