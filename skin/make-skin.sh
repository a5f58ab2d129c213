#!/usr/bin/env bash
# Draws the skin's eleven pictures with ImageMagick and packs them with test.xml (the installer's
# window) and uninstall.xml (the uninstaller's) into the skin archive that the installer carries as
# its "ZIPRES" resource.
#
#   make-skin.sh SKIN_SOURCE_FOLDER OUTPUT_FOLDER
#
# The artwork is our own and drawn from shapes only (no fonts), so the same commands give the same
# bytes on every machine: PNG time chunks are left out and every archive entry gets one fixed date.
# The picture formats, sizes and roles are fixed by the window's skin; their pixels are not.
set -euo pipefail
source_folder=$1
out=$2
convert=${CONVERT:-convert}
images="$out/images"
rm -rf "$images"
mkdir -p "$images"

png() { # png NAME DRAWING...: 8-bit RGBA, no dates, no other metadata
  local name=$1
  shift
  "$convert" "$@" -strip -define png:exclude-chunks=date,time -depth 8 "PNG32:$images/$name"
}

orange='#FF6E00'
slate='#4A5568' # the dark grey-blue of the unchosen marks

# back.png: a JPEG despite its name. A red-to-orange banner over the top rows with our own mark (a
# stylised till: a screen, a keypad and a drawer) and white below.
"$convert" \
  \( -size 600x215 gradient:'#D8261C-#FF8A1E' -rotate 0 \) \
  \( -size 600x185 xc:white \) -append \
  -fill 'rgba(255,255,255,0.20)' -draw 'circle 520,40 610,40' -draw 'circle 80,190 140,190' \
  -fill white -draw 'roundrectangle 40,60 150,135 8,8' \
  -fill '#FF8A1E' -draw 'rectangle 52,72 138,100' \
  -fill '#D8261C' -draw 'rectangle 58,108 72,118' -draw 'rectangle 80,108 94,118' -draw 'rectangle 102,108 116,118' \
  -fill white -draw 'roundrectangle 30,140 160,160 4,4' \
  -fill white -draw 'roundrectangle 180,78 430,92 6,6' -draw 'roundrectangle 180,108 360,118 5,5' \
  -fill 'rgba(255,255,255,0.6)' -draw 'roundrectangle 180,130 300,138 4,4' \
  -fill '#F2F2F2' -draw 'rectangle 0,215 600,216' \
  -strip -quality 90 -sampling-factor 2x2 "jpeg:$images/back.png"

# button.png: 320x100 with alpha, an orange-to-red gradient in a rounded shape (drawn into 160x50).
png button.png -size 320x100 gradient:'#FF8A1E-#E8301C' \
  \( -size 320x100 xc:black -fill white -draw 'roundrectangle 0,0 319,99 16,16' \) \
  -alpha off -compose CopyOpacity -composite

# close.png and mini.png: 32x32, a white ring with a cross or a bar on transparency.
png close.png -size 32x32 xc:none -fill none -stroke white -strokewidth 2 -draw 'circle 15.5,15.5 15.5,2' \
  -draw 'line 11,11 20,20' -draw 'line 20,11 11,20'
png mini.png -size 32x32 xc:none -fill none -stroke white -strokewidth 2 -draw 'circle 15.5,15.5 15.5,2' \
  -draw 'line 10,16 21,16'

# folder.png: 49x39, an orange folder outline on a light frame.
png folder.png -size 49x39 xc:none -fill '#F7F7F7' -stroke '#CCCCCC' -strokewidth 1 -draw 'rectangle 0,0 48,38' \
  -fill none -stroke "$orange" -strokewidth 2 \
  -draw 'polyline 12,13 20,13 23,16 37,16 37,28 12,28 12,13' -draw 'line 12,19 37,19'

# The 16x16 marks: agreement ticked and not ticked, role chosen and not chosen.
png check.png -size 16x16 xc:none -fill "$orange" -draw 'roundrectangle 0,0 15,15 2,2' \
  -fill none -stroke white -strokewidth 2 -draw 'polyline 3,8 6,11 12,4'
png uncheck.png -size 16x16 xc:none -fill none -stroke "$slate" -strokewidth 1 -draw 'rectangle 0.5,0.5 14.5,14.5'
png selected.png -size 16x16 xc:none -fill "$orange" -draw 'circle 7.5,7.5 7.5,0' \
  -fill none -stroke white -strokewidth 2 -draw 'polyline 4,8 7,11 11,5'
png unSelected.png -size 16x16 xc:none -fill none -stroke "$slate" -strokewidth 1.2 -draw 'circle 7.5,7.5 7.5,1'

# The progress bar: 556x20 24-bit BMPs, a light grey track and a green bar with a lighter top edge.
"$convert" -size 556x20 xc:'#E3E3E3' -type TrueColor "BMP3:$images/gray.bmp"
"$convert" -size 556x20 gradient:'#6FD36A-#2E9E3A' -type TrueColor "BMP3:$images/green.bmp"

# The archive: test.xml and the pictures at its top level, in this order, each stored or deflated;
# the uninstaller's markup comes last, so the installer's twelve entries keep their places.
cp "$source_folder/test.xml" "$images/test.xml"
cp "$source_folder/uninstall.xml" "$images/uninstall.xml"
archive="$out/skin.zip"
rm -f "$archive"
cd "$images"
touch -t 202001010000 ./*
add() { zip -q -X "$1" "$archive" "$2"; }
add -9 test.xml
for name in back.png button.png close.png mini.png; do add -9 "$name"; done
for name in folder.png check.png uncheck.png selected.png unSelected.png; do add -0 "$name"; done
for name in gray.bmp green.bmp; do add -9 "$name"; done
add -9 uninstall.xml
