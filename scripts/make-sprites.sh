#!/usr/bin/env bash
# Draws the interface sprites with ImageMagick into assets/Sprites/ (PNG with alpha): one
# flat style, a soft darker outline and a light top highlight. sprites.json beside them
# gives the nine-slice borders (left, bottom, right, top in pixels) of the stretchable ones.
# Re-run after changing a drawing below and commit the script with its output.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/.." && pwd)/assets/Sprites}
mkdir -p "$out"
S=128   # icon size
line=7  # outline width

# Points of a star polygon: centre x y, outer and inner radius, tips.
star_points() {
  awk -v cx="$1" -v cy="$2" -v ro="$3" -v ri="$4" -v n="$5" 'BEGIN {
    for (i = 0; i < 2 * n; i++) {
      a = -3.14159265 / 2 + 3.14159265 * i / n; r = (i % 2 == 0) ? ro : ri;
      printf "%.1f,%.1f ", cx + r * cos(a), cy + r * sin(a) } }'
}
# Points of a gear outline: centre, outer and root radius, teeth.
gear_points() {
  awk -v cx="$1" -v cy="$2" -v ro="$3" -v ri="$4" -v n="$5" 'BEGIN {
    for (i = 0; i < n; i++) { for (k = 0; k < 4; k++) {
      a = 2 * 3.14159265 * (i + (k == 0 ? 0 : k == 1 ? 0.12 : k == 2 ? 0.5 : 0.62)) / n;
      r = (k == 1 || k == 2) ? ro : ri;
      printf "%.1f,%.1f ", cx + r * cos(a), cy + r * sin(a) } } }'
}
icon() { convert -size ${S}x${S} xc:none -strokewidth $line "$@"; }

icon -fill '#ffc93c' -stroke '#c98a00' -draw 'circle 64,64 64,8' \
  -fill none -stroke '#e8a800' -strokewidth 5 -draw 'circle 64,64 64,28' \
  -fill '#fff3c4' -stroke none -draw 'ellipse 48,40 14,8 200,340' "$out/coin.png"

icon -fill '#ffd23f' -stroke '#d18b00' -strokewidth 6 -draw "polygon $(star_points 64 68 58 26 5)" \
  -fill '#fff0b3' -stroke none -draw 'ellipse 52,46 10,6 0,360' "$out/star.png"

# Hint: a light bulb.
icon -fill '#ffe45c' -stroke '#d19a00' -draw 'circle 64,52 64,12' \
  -fill '#b0bec5' -stroke '#607d8b' -draw 'roundrectangle 44,86 84,116 8,8' \
  -stroke '#607d8b' -strokewidth 5 -draw 'line 46,100 82,100' \
  -fill '#fffbe0' -stroke none -draw 'ellipse 50,38 10,14 0,360' "$out/booster_hint.png"

# Time: a clock.
icon -fill '#ffffff' -stroke '#2f80ed' -strokewidth 10 -draw 'circle 64,64 64,10' \
  -stroke '#1f4f99' -strokewidth 9 -draw 'line 64,64 64,30' -draw 'line 64,64 88,76' \
  -fill '#1f4f99' -stroke none -draw 'circle 64,64 64,57' "$out/booster_time.png"

# Undo: an arrow curling back to the left.
icon -fill none -stroke '#ff8a3d' -strokewidth 18 -draw 'arc 28,30 108,110 200,70' \
  -fill '#ff8a3d' -stroke '#c75a14' -strokewidth 5 -draw 'polygon 10,46 50,18 54,70' "$out/booster_undo.png"

# Close: a red disc with a white cross.
icon -fill '#ff5a5a' -stroke '#b8292f' -draw 'circle 64,64 64,8' \
  -stroke '#ffffff' -strokewidth 16 -draw 'line 42,42 86,86' -draw 'line 86,42 42,86' "$out/close.png"

# Settings: a gear.
icon -fill '#90a4ae' -stroke '#546e7a' -strokewidth 6 -draw "polygon $(gear_points 64 64 58 44 8)" \
  -fill '#eceff1' -draw 'circle 64,64 64,44' "$out/settings.png"

# Life: a heart.
icon -fill '#ff4d6d' -stroke '#b3173a' \
  -draw 'path "M 64,112 C 20,84 8,58 14,38 C 22,14 54,12 64,36 C 74,12 106,14 114,38 C 120,58 108,84 64,112 Z"' \
  -fill '#ffb3c1' -stroke none -draw 'ellipse 38,40 10,7 0,360' "$out/heart.png"

# Lock: a body with a shackle.
icon -fill none -stroke '#8d99a6' -strokewidth 14 -draw 'arc 36,14 92,78 180,360' \
  -draw 'line 36,46 36,60' -draw 'line 92,46 92,60' \
  -fill '#ffc93c' -stroke '#c98a00' -strokewidth $line -draw 'roundrectangle 20,56 108,118 16,16' \
  -fill '#7a5200' -stroke none -draw 'circle 64,82 64,74' -draw 'rectangle 60,84 68,102' "$out/lock.png"

# Piggy bank: body, ear, snout, legs and a coin slot.
icon -fill '#ff9ebb' -stroke '#d6587f' \
  -draw 'roundrectangle 30,96 46,118 5,5' -draw 'roundrectangle 82,96 98,118 5,5' \
  -draw 'ellipse 64,70 52,38 0,360' -draw 'polygon 38,40 48,14 64,36' \
  -draw 'roundrectangle 104,58 124,84 8,8' \
  -fill '#d6587f' -stroke none -draw 'circle 110,71 110,67' -draw 'circle 118,71 118,67' \
  -draw 'circle 88,56 88,51' -draw 'roundrectangle 48,34 78,42 4,4' "$out/piggy_bank.png"

# Shop: a bag with handles.
icon -fill none -stroke '#7b4a12' -strokewidth 8 -draw 'arc 40,14 88,66 180,360' \
  -fill '#ffb347' -stroke '#c56f00' -strokewidth $line -draw 'roundrectangle 16,40 112,118 14,14' \
  -fill '#7b4a12' -stroke none -draw 'circle 44,56 44,50' -draw 'circle 84,56 84,50' "$out/shop_bag.png"

# Highlight ring of the tutorial: a bright ring with a soft outer glow, open in the middle.
icon -fill none -stroke '#fff17a80' -strokewidth 16 -draw 'circle 64,64 64,10' \
  -stroke '#ffd23f' -strokewidth 8 -draw 'circle 64,64 64,12' \
  -stroke '#fffbe0' -strokewidth 2 -draw 'circle 64,64 64,14' "$out/highlight_ring.png"

# Hint marker: a green arrow pointing down at an object.
icon -fill '#7ed957' -stroke '#3f8f2a' -strokewidth 6 \
  -draw 'polygon 44,10 84,10 84,62 110,62 64,118 18,62 44,62' \
  -fill '#d4f7c0' -stroke none -draw 'roundrectangle 52,18 60,56 3,3' "$out/hint_marker.png"

# Glyphs drawn on buttons: white with a soft dark outline so they read on every colour.
glyph() { convert -size ${S}x${S} xc:none -fill '#ffffff' -stroke '#00000040' -strokewidth 6 "$@"; }
glyph -draw 'polygon 40,24 40,104 104,64' "$out/icon_play.png"
glyph -draw 'polygon 64,16 116,62 100,62 100,112 28,112 28,62 12,62' \
  -fill '#00000040' -stroke none -draw 'roundrectangle 54,78 74,112 4,4' "$out/icon_home.png"
glyph -fill none -stroke '#ffffff' -strokewidth 16 -draw 'arc 22,22 106,106 300,210' \
  -fill '#ffffff' -stroke none -draw 'polygon 4,52 52,52 28,84' "$out/icon_restart.png"
glyph -font "$(dirname "$0")/../assets/Fonts/Comfortaa-Bold.ttf" -pointsize 130 -gravity center \
  -annotate +0+4 '?' "$out/icon_question.png"
glyph -draw 'polygon 16,48 40,48 72,18 72,110 40,80 16,80' -fill none -stroke '#ffffff' \
  -strokewidth 9 -draw 'arc 56,42 96,86 300,60' -draw 'arc 52,26 112,102 300,60' "$out/icon_sound.png"
glyph -draw 'ellipse 38,98 20,15 0,360' -draw 'ellipse 94,86 20,15 0,360' \
  -draw 'rectangle 48,30 58,98' -draw 'rectangle 104,18 114,86' \
  -draw 'polygon 48,24 114,8 114,30 48,46' "$out/icon_music.png"
glyph -draw 'roundrectangle 40,14 88,114 12,12' -fill '#00000040' -stroke none \
  -draw 'roundrectangle 48,26 80,96 4,4' -fill none -stroke '#ffffff' -strokewidth 7 \
  -draw 'line 20,44 20,84' -draw 'line 8,52 8,76' -draw 'line 108,44 108,84' \
  -draw 'line 120,52 120,76' "$out/icon_vibrate.png"
glyph -draw 'polygon 36,16 100,64 36,112 36,84 64,64 36,44' "$out/icon_next.png"
glyph -draw 'polygon 92,16 28,64 92,112 92,84 64,64 92,44' "$out/icon_previous.png"
glyph -draw 'roundrectangle 8,30 88,98 14,14' -draw 'polygon 92,56 120,36 120,92 92,72' \
  -fill '#ff8a3d' -stroke none -draw 'polygon 38,46 38,82 64,64' "$out/icon_video.png"

# Ribbon banner, 320 x 96: a band with folded tails (nine-slice across the middle).
convert -size 320x96 xc:none -strokewidth 6 \
  -fill '#c2185b' -stroke '#8c0f40' -draw 'polygon 4,30 56,30 56,86 4,86 22,58' \
  -draw 'polygon 316,30 264,30 264,86 316,86 298,58' \
  -fill '#ff4f8b' -stroke '#b01356' -draw 'roundrectangle 36,10 284,72 10,10' \
  -fill '#ff8db3' -stroke none -draw 'roundrectangle 48,18 272,28 5,5' "$out/ribbon.png"

# Panel, 96 x 96, cream with a soft outline; stretch the middle.
convert -size 96x96 xc:none -fill '#fff6e5' -stroke '#d9b98c' -strokewidth 6 \
  -draw 'roundrectangle 3,3 92,92 26,26' "$out/panel.png"

# Buttons, 192 x 96: a face above a darker lip, in three colours.
button() {  # name face lip outline
  convert -size 192x96 xc:none -strokewidth 6 \
    -fill "$3" -stroke "$4" -draw 'roundrectangle 3,10 188,92 34,34' \
    -fill "$2" -stroke none -draw 'roundrectangle 6,6 185,78 31,31' \
    -fill '#ffffff55' -draw 'roundrectangle 24,12 168,30 9,9' \
    -fill none -stroke "$4" -draw 'roundrectangle 3,3 188,92 34,34' "$out/$1.png"
}
button button_green '#5ccf5c' '#32a03c' '#217a2b'
button button_blue '#4fa3ff' '#2b72d6' '#1b4f99'
button button_orange '#ffa23f' '#e06c16' '#a84a0b'

# Bitmap-number pictures: the ten digits ("number_0" .. "number_9", index = digit), the
# sign drawn before them ("number_plus") and the clock drawn after a time
# ("number_clock"). The digits share one size so a row of them keeps its baseline: white
# with a brown outline, in the bold face of the interface font.
font="$(dirname "$0")/../assets/Fonts/Comfortaa-Bold.ttf"
numeral() {  # text output
  convert -size 80x112 xc:none -font "$font" -pointsize 104 -gravity center \
    -stroke '#5a3a12' -strokewidth 12 -fill '#5a3a12' -annotate +0+2 "$1" \
    -stroke none -fill '#ffffff' -annotate +0+2 "$1" -strip "$2"
}
for d in 0 1 2 3 4 5 6 7 8 9; do numeral "$d" "$out/number_$d.png"; done
numeral '+' "$out/number_plus.png"
convert -size 112x112 xc:none -strokewidth 8 \
  -fill '#ffffff' -stroke '#5a3a12' -draw 'circle 56,58 56,10' \
  -fill none -stroke '#5a3a12' -strokewidth 9 -draw 'line 56,58 56,28' -draw 'line 56,58 78,70' \
  -fill '#5a3a12' -stroke none -draw 'circle 56,58 56,52' \
  -draw 'roundrectangle 46,0 66,10 3,3' -strip "$out/number_clock.png"

cat > "$out/sprites.json" <<'JSON'
{
  "panel": { "width": 96, "height": 96, "border": { "l": 36, "b": 36, "r": 36, "t": 36 } },
  "button_green": { "width": 192, "height": 96, "border": { "l": 44, "b": 44, "r": 44, "t": 44 } },
  "button_blue": { "width": 192, "height": 96, "border": { "l": 44, "b": 44, "r": 44, "t": 44 } },
  "button_orange": { "width": 192, "height": 96, "border": { "l": 44, "b": 44, "r": 44, "t": 44 } },
  "ribbon": { "width": 320, "height": 96, "border": { "l": 80, "b": 0, "r": 80, "t": 0 } }
}
JSON
ls -l "$out"
