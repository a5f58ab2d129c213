#!/usr/bin/env bash
# Runs a Windows test program at a display density of 144 dots per inch (150 % scaling), in a copy
# of the project's Wine prefix whose HKCU\Control Panel\Desktop LogPixels is 144. The shared prefix
# stays at 96 for every other test running at the same time; the copy is removed afterwards.
#
#   at_144_dpi.sh PROGRAM.exe [its arguments]
set -euo pipefail
program=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
base=$WINEPREFIX
[ -f "$base/system.reg" ] || { echo "no prepared Wine prefix at $base (bash scripts/wine-prefix prepare)" >&2; exit 1; }
copy="$WINE_SCRATCH/prefix-144dpi-$$"
cleanup() {
  WINEPREFIX="$copy" wineserver -k 2>/dev/null || true
  rm -rf "$copy"
}
trap cleanup EXIT
# Linked rather than copied (the prefix is over a gigabyte of system files that nobody writes);
# the registry files, which Wine does write, are real copies, so nothing reaches the shared prefix.
cp -al "$base" "$copy"
for reg in "$copy"/*.reg; do
  cp --remove-destination "$base/${reg##*/}" "$reg"
done
export WINEPREFIX=$copy
"$POS_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
"$POS_WINE" "$program" "$@"
