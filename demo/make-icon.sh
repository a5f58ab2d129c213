#!/usr/bin/env bash
# Draws the demo installer's icon: the till of the demo's logo (screen, keys, drawer) in white on a
# blue tile with rounded corners, and an orange coin with the yuan sign, in the sizes Explorer asks
# for (256 as PNG, 48, 32 and 16 as bitmaps). Drawn from shapes only (no fonts), so the same
# commands give the same bytes on every machine and no picture is committed.
#
#   make-icon.sh OUTPUT.ico
set -euo pipefail
output=$1
convert -size 256x256 xc:none \
  -fill "rgba(0,0,0,0.22)" -draw "roundrectangle 10,14 249,251 44,44" -blur 0x4 \
  -fill "#1F5FB8" -draw "roundrectangle 6,6 245,245 44,44" \
  -fill "#2F7DE1" -draw "roundrectangle 6,6 245,120 44,44" -draw "rectangle 6,80 245,126" \
  -fill white -draw "roundrectangle 40,52 154,126 12,12" \
  -fill "#9CC3F5" -draw "rectangle 52,64 142,114" \
  -fill white -draw "polygon 30,140 164,140 180,196 14,196" \
  -fill "#1F5FB8" -draw "rectangle 44,150 64,160" -draw "rectangle 78,150 98,160" -draw "rectangle 112,150 132,160" \
  -draw "rectangle 40,172 60,182" -draw "rectangle 76,172 96,182" -draw "rectangle 112,172 132,182" \
  -fill "#DDE9FA" -draw "roundrectangle 14,202 180,222 6,6" \
  -fill "#FF7A1A" -stroke "#E05E00" -strokewidth 4 -draw "circle 190,86 234,86" \
  -stroke white -strokewidth 9 \
  -draw "stroke-linecap round line 172,60 190,86" -draw "stroke-linecap round line 208,60 190,86" -draw "stroke-linecap round line 190,86 190,116" \
  -draw "stroke-linecap round line 174,92 206,92" -draw "stroke-linecap round line 174,106 206,106" \
  -depth 8 -define icon:auto-resize=256,48,32,16 "ICO:$output"
