#!/usr/bin/env bash
# Packs a product with the Windows mkinstaller, using the package probe as the stub, and runs the
# resulting installer under Wine: it must find its own package and unpack the tree byte for byte.
set -euo pipefail
wine_run=$1 mkinstaller=$2 probe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

mkdir -p "$work/src/数据/空" "$work/src/jre7/bin"
printf '今日营业额\n' > "$work/src/数据/账单.txt"
: > "$work/src/empty.dat"
head -c 300000 /dev/urandom > "$work/src/jre7/bin/javaw.exe"
convert -size 16x40 xc:'#3A7BD5' -type TrueColor PNG24:"$work/bg.png" # packed as a 24-bit BMP of 1,974 bytes

"$wine_run" "$mkinstaller" -q --product-name Demo --chunks 2 --dict 64K --background "Z:$work/bg.png" \
  --stub "Z:$probe" -o "Z:$work/setup.exe" "Z:$work/src"
"$wine_run" "$work/setup.exe" > "$work/probe.txt"
grep -q '^product Demo' "$work/probe.txt"
grep -q '^background 1974' "$work/probe.txt"
grep -q '^chunks 2 total [0-9]* flags 15' "$work/probe.txt" # the two post-install bits, independent chunks, sums
# The probe reads stored chunks, and random bytes do not shrink: the program is stored as it is.
"$wine_run" "$mkinstaller" --list "Z:$work/setup.exe" | grep -q 'unpacked, stored'

"$wine_run" "$work/setup.exe" "Z:$work/out" > "$work/unpack.txt"
grep -q '^unpacked' "$work/unpack.txt" || { cat "$work/unpack.txt"; exit 1; }
diff -r "$work/src" "$work/out/Demo"
echo "self-extracting installer under Wine: ok"
