#!/usr/bin/env bash
# installer.exe carries what the installer needs and Windows reads: the skin archive as resource
# 101 of type "ZIPRES", an icon, and a process manifest that asks for administrator rights and
# version 6 of the common controls and names the supported systems.
#
#   check-installer-resources.sh WINDRES INSTALLER.exe
set -uo pipefail
windres=$1 installer=$2
rc=$(mktemp)
trap 'rm -f "$rc"' EXIT
"$windres" -i "$installer" -J coff -O rc -o "$rc" || { echo "FAIL cannot read the resources"; exit 1; }
status=0
need() { grep -Eq "$1" "$rc" || { echo "FAIL $2"; status=1; }; }
need '^101 "ZIPRES"' 'no resource 101 of type "ZIPRES"'
need '^1 14 ' 'no icon group'
need '^1 24 ' 'no process manifest (resource 1 of type 24)'
manifest=$(strings "$installer")
for text in 'level="requireAdministrator"' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
            4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
            8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  grep -qF "$text" <<<"$manifest" || { echo "FAIL the manifest lacks $text"; status=1; }
done
[ $status -eq 0 ] && echo "ok $installer"
exit $status
