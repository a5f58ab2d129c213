#!/usr/bin/env bash
# An installer made from the real stub with the vendor's icon and version still passes the checks
# every shipped program must: system DLLs only, ASLR, high-entropy addresses and DEP, no debug
# sections; and objdump reads its resources where the data directory says.
#
#   identity_import_check.sh MKINSTALLER STUB.exe ICON.ico CHECK-SHIPPED-PROGRAMS.sh OBJDUMP
set -euo pipefail
mkinstaller=$1 stub=$2 icon=$3 check=$4 objdump=$5
if [ ! -f "$stub" ]; then
  echo "SKIPPED: no installer stub at $stub (build the windows preset first)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
mkdir -p "$work/product"
printf 'client' > "$work/product/收银.exe"
"$mkinstaller" -q --product-name 收银 --publisher 商户 --product-version 3.2.1 --icon "$icon" \
  --stub "$stub" -o "$work/setup.exe" "$work/product"
bash "$check" "$objdump" "$work/setup.exe"
headers=$("$objdump" -p "$work/setup.exe")
grep -q 'Resource Directory \[\.rsrc\]' <<<"$headers"
grep -q 'Base Relocation Directory \[\.reloc\]' <<<"$headers"
