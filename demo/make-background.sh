#!/usr/bin/env bash
# Draws the demo package's background picture: the product's name, its version and a logo on a
# blue banner over a light lower part, where the installer's controls stand. 600x400, 24 bits per
# pixel with a 40-byte info header (BMP3), as the installer reads it. Made with ImageMagick from
# this script alone, so the same inputs give the same bytes and no picture is committed.
#
#   make-background.sh OUTPUT.bmp VERSION
set -euo pipefail
output=$1 version=$2
font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')
[ -f "$font" ] || { echo "make-background.sh: the font WenQuanYi Micro Hei is missing (fonts-wqy-microhei)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The logo: a white tile with rounded corners, a blue till drawn on it (screen, keys, drawer) and
# an orange coin with the yuan sign.
convert -size 112x112 xc:none \
  -fill "rgba(0,0,0,0.18)" -draw "roundrectangle 4,8 108,110 22,22" -blur 0x3 \
  -fill white -draw "roundrectangle 2,2 106,106 22,22" \
  -fill "#1F5FB8" -draw "roundrectangle 24,24 70,50 5,5" \
  -fill "#9CC3F5" -draw "rectangle 29,29 65,45" \
  -fill "#1F5FB8" -draw "polygon 20,58 74,58 80,86 14,86" \
  -fill white -draw "rectangle 24,63 31,67" -draw "rectangle 36,63 43,67" -draw "rectangle 48,63 55,67" \
  -draw "rectangle 24,71 31,75" -draw "rectangle 36,71 43,75" -draw "rectangle 48,71 55,75" \
  -fill "#173F7A" -draw "rectangle 10,86 84,94" \
  -fill "#FF7A1A" -draw "circle 80,40 97,40" \
  -font "$font" -pointsize 24 -fill white -gravity NorthWest -annotate +72+24 "¥" \
  "$scratch/logo.png"

# The banner: a diagonal blue gradient with two soft rings on the right, then the lower part.
convert -size 225x600 "gradient:#2F7DE1-#123E86" -rotate 90 \
  -fill none -stroke "rgba(255,255,255,0.10)" -strokewidth 28 -draw "circle 520,40 520,170" \
  -stroke "rgba(255,255,255,0.07)" -strokewidth 14 -draw "circle 600,200 600,290" \
  -stroke none \
  "$scratch/banner.png"
convert "$scratch/banner.png" "$scratch/logo.png" -geometry +44+52 -composite \
  -font "$font" -fill white -pointsize 44 -annotate +178+104 "收银系统" \
  -fill "#CFE2FF" -pointsize 17 -annotate +180+136 "门店收银 · 会员管理 · 库存 · 报表" \
  -fill "rgba(255,255,255,0.16)" -draw "roundrectangle 180,150 268,174 12,12" \
  -fill white -pointsize 14 -annotate +192+167 "版本 $version" \
  "$scratch/top.png"
convert "$scratch/top.png" -size 600x175 xc:"#F5F7FA" -append \
  -fill "#E3E8EF" -draw "rectangle 0,225 599,226" \
  -type TrueColor "BMP3:$output"
