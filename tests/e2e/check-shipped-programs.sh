#!/usr/bin/env bash
# A shipped program must run on a clean Windows PC and must not pick up a DLL planted beside it:
# it may import system DLLs only, and it must be built for ASLR (with high-entropy addresses) and
# DEP. Reads each program's headers with objdump.
#
#   check-shipped-programs.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump=$1
shift
# DLLs every Windows installation has in its system folder.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|msvcrt|comdlg32|shlwapi|uuid|version|psapi|msimg32|imm32|winmm|ws2_32|api-ms-win-crt-[a-z0-9-]+|ntdll)\.dll$'
# IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, _DYNAMIC_BASE and _NX_COMPAT.
required=$((0x0020 | 0x0040 | 0x0100))
status=0
for program in "$@"; do
  headers=$("$objdump" -p -h "$program") || { echo "FAIL $program: unreadable"; status=1; continue; }
  while read -r dll; do
    lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
    if ! [[ $lower =~ $allowed ]]; then
      echo "FAIL $program imports $dll, which is no system DLL"
      status=1
    fi
  done < <(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
  characteristics=$(printf '%s\n' "$headers" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
  if [ -z "$characteristics" ] || (( (0x$characteristics & required) != required )); then
    echo "FAIL $program: DllCharacteristics ${characteristics:-missing}, needs ASLR, high-entropy VA and DEP"
    status=1
  fi
  if printf '%s\n' "$headers" | grep -q '\.debug_'; then
    echo "FAIL $program carries debug sections: ship it stripped"
    status=1
  fi
  [ $status -eq 0 ] && echo "ok $program"
done
exit $status
