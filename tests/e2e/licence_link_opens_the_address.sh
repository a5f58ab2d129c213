#!/usr/bin/env bash
# The licence link opens the package's address through the shell: Wine hands it to the program
# named in its browser setting, here a script that records it. Then the close button ends the
# installer with exit code 0 and nothing installed.
#
#   licence_link_opens_the_address.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

product="收银链接$$"
address="https://example.com/licence?from=e2e&id=$$"
work=$(mktemp -d)
mkdir -p "$artifacts"
browser_key='HKCU\Software\Wine\WineBrowser'
previous=$(wine reg query "$browser_key" /v Browsers 2>/dev/null | tr -d '\r' | sed -n 's/^ *Browsers *REG_SZ *//p')

cleanup() {
  [ -n "${E2E_PID:-}" ] && kill -0 "$E2E_PID" 2>/dev/null && wine taskkill /F /IM setup.exe >/dev/null 2>&1
  if [ -n "$previous" ]; then
    wine reg add "$browser_key" /v Browsers /t REG_SZ /d "$previous" /f >/dev/null 2>&1
  else
    wine reg delete "$browser_key" /v Browsers /f >/dev/null 2>&1
  fi
  rm -rf "$work"
  e2e_stop_display
}
trap cleanup EXIT

printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s/opened.txt"\n' "$work" > "$work/record-url.sh"
chmod +x "$work/record-url.sh"
wine reg add "$browser_key" /v Browsers /t REG_SZ /d "$work/record-url.sh" /f >/dev/null 2>&1 ||
  e2e_fail "cannot set Wine's browser"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" --licence-url "$address"
e2e_start_installer "$work/setup.exe" "$product"
e2e_click licenceLink
for _ in $(seq 1 100); do
  [ -s "$work/opened.txt" ] && break
  sleep 0.1
done
[ -s "$work/opened.txt" ] || e2e_fail "no address was opened"
[ "$(cat "$work/opened.txt")" = "$address" ] || e2e_fail "opened '$(cat "$work/opened.txt")', expected '$address'"
e2e_screenshot "$artifacts/after-link.png"

e2e_click close
e2e_wait_exit 20
[ "$E2E_EXIT" = 0 ] || e2e_fail "closing gave exit code $E2E_EXIT"
[ ! -e "$(e2e_drive_c)/Program Files (x86)/$product" ] || e2e_fail "closing installed something"
echo "e2e: the licence link opened $address; the close button ended the installer"
