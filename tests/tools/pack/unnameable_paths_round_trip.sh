#!/usr/bin/env bash
# An installer in a folder whose name GBK cannot hold (an emoji), reached by a relative name from
# inside that folder and by its full path: packed, verified, listed and extracted into another
# such folder, and the tree compared.
set -euo pipefail
# Inverts the byte at offset $2 of file $1: it differs from what was there, whatever that was.
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
mkinstaller=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

here="$work/发布😀"
mkdir -p "$here/product/数据"
printf 'client' > "$here/product/收银.exe"
head -c 150000 /dev/urandom > "$here/product/数据/报表.bin"
head -c 89 /dev/zero > "$work/stub.exe"

cd "$here"
"$mkinstaller" -q --product-name 收银 --chunks 2 --stub "$work/stub.exe" -o "setup🎉.exe" product
for installer in "setup🎉.exe" "$here/setup🎉.exe"; do
  "$mkinstaller" --verify "$installer" > verify.log || { cat verify.log; exit 1; }
  grep -q ': ok$' verify.log
  "$mkinstaller" --list "$installer" > list.txt || { cat list.txt; exit 1; }
  grep -q 'file /数据/报表.bin  150000' list.txt
  rm -rf "out📦"
  "$mkinstaller" --extract -q "$installer" "out📦" > extract.log || { cat extract.log; exit 1; }
  diff -r product "out📦"
done

# A damaged one is still called damaged, not unreadable.
cp "setup🎉.exe" "damaged🎉.exe"
flip_byte "damaged🎉.exe" 200
if "$mkinstaller" --verify "damaged🎉.exe" > verify.log 2>&1; then
  echo "a damaged installer passed --verify"; exit 1
fi
grep -q 'is damaged' verify.log || { cat verify.log; exit 1; }
echo "ok"
