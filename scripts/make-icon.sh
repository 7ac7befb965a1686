#!/usr/bin/env bash
# Draws the game's icon with ImageMagick: a rounded purple tile with three loose objects
# (a ball, a cube, a star) above the bar of slots, two matching objects already in it.
# Writes the desktop sizes into packaging/icons/<N>.png (installed into the hicolor theme)
# and the window's own icon into assets/Icons/velmoth.png. Re-run after changing the
# drawing and commit the script with its output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons=${1:-$root/packaging/icons}
window=${2:-$root/assets/Icons}
mkdir -p "$icons" "$window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn once at 512 px, then scaled down so every size has the same look.
convert -size 512x512 xc:none \
  -fill '#3b1f6e' -draw 'roundrectangle 16,16 496,496 96,96' \
  -fill '#5a34a3' -draw 'roundrectangle 16,16 496,420 96,96' \
  -fill '#7a4fd0' -draw 'ellipse 256,60 200,40 180,360' \
  `# the loose objects` \
  -fill '#ff5d73' -stroke '#b8243a' -strokewidth 10 -draw 'circle 150,190 150,120' \
  -fill '#ffd0d7' -stroke none -draw 'ellipse 128,160 22,14 0,360' \
  -fill '#3fc1ff' -stroke '#1577b0' -strokewidth 10 -draw 'polygon 300,110 380,140 380,240 300,270 220,240 220,140' \
  -fill '#8ddcff' -stroke '#1577b0' -strokewidth 6 -draw 'polygon 300,110 380,140 300,170 220,140' \
  -stroke '#1577b0' -strokewidth 6 -draw 'line 300,170 300,268' \
  -fill '#ffd23f' -stroke '#c98a00' -strokewidth 10 \
  -draw 'polygon 410,230 428,272 474,276 440,306 450,352 410,328 370,352 380,306 346,276 392,272' \
  `# the bar of slots and what stands in it` \
  -fill '#2a1450' -stroke '#f3e9ff' -strokewidth 10 -draw 'roundrectangle 56,360 456,456 30,30' \
  -stroke '#6b4aa8' -strokewidth 5 -draw 'line 190,372 190,444' -draw 'line 322,372 322,444' \
  -fill '#ff5d73' -stroke '#b8243a' -strokewidth 8 -draw 'circle 123,408 123,376' \
  -fill '#ff5d73' -stroke '#b8243a' -strokewidth 8 -draw 'circle 256,408 256,376' \
  "$work/icon.png"

for n in 32 48 64 128 256; do
  convert "$work/icon.png" -resize ${n}x${n} -depth 8 -strip "$icons/$n.png"
done
convert "$work/icon.png" -resize 64x64 -depth 8 -strip "$window/velmoth.png"
