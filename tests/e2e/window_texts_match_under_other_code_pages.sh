#!/usr/bin/env bash
# The installer's window under a Western (1252), a Japanese (932) and a Traditional-Chinese (950)
# ANSI code page shows the same texts as under the Chinese one (936), pixel for pixel: its caption
# is found by its Chinese name, and a capture of the whole window equals the 936 one. Each locale is
# first shown to give Wine its code page (a probe program asks the system), or the comparison would
# prove nothing. The 936 window is captured first and again last, which also leaves the prefix's
# locale settings as the other tests expect them.
#
# The comparison is exact: the window is drawn from the same skin, fonts and GBK texts under every
# locale, activated and with the pointer away from every control, so no pixel may differ.
#
#   window_texts_match_under_other_code_pages.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER PROBE.exe
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4 probe=$5
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银多语$$" "e2e-codepages-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product"
e2e_reg_delete "$key"

# under LOCALE COMMAND...: runs COMMAND with Wine's locale, and so its ANSI code page, set to LOCALE.
under() {
  local locale=$1
  shift
  LANG=$locale LC_ALL=$locale "$@"
}

# capture LOCALE PAGE FILE: the window as it first shows under that locale, then the installer ends.
capture() {
  local locale=$1 page=$2 file=$3
  locale -a | grep -qix "${locale%.UTF-8}.utf8" ||
    e2e_fail "the locale $locale is not generated (bash scripts/setup makes it)"
  POS_EXPECTED_ANSI_CODE_PAGE=$page under "$locale" wine "$probe" \
    --gtest_filter=TextEncodingTest.runsUnderTheExpectedAnsiCodePage > "$work/probe.txt" 2>&1 ||
    { cat "$work/probe.txt" >&2; e2e_fail "Wine does not run with code page $page under $locale"; }
  under "$locale" e2e_start_installer "$work/setup.exe" "$product" ||
    e2e_fail "$locale: no window captioned $product"
  # Activated, with the pointer away from every control, so that neither the focus mark nor a
  # hover state differs between the captures.
  timeout 10 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null
  e2e_geometry
  xdotool mousemove $((E2E_X + 300)) $((E2E_Y + 150)) sleep 0.5
  e2e_screenshot "$file"
  e2e_click close
  e2e_wait_exit 20
  [ "$E2E_EXIT" != running ] || e2e_fail "$locale: the installer did not end"
}

capture zh_CN.UTF-8 936 "$artifacts/936.png"
for entry in en_US.UTF-8:1252 ja_JP.UTF-8:932 zh_TW.UTF-8:950 zh_CN.UTF-8:936; do
  locale=${entry%%:*} page=${entry#*:}
  name=$page
  [ "$page" = 936 ] && name=936-again
  capture "$locale" "$page" "$artifacts/$name.png"
  differing=$(compare -metric AE "$artifacts/936.png" "$artifacts/$name.png" "$artifacts/$name-difference.png" 2>&1 >/dev/null)
  [ "$differing" = 0 ] || e2e_fail "under $locale ($page) $differing pixels differ from the 936 window (see $artifacts/$name-difference.png)"
  rm -f "$artifacts/$name-difference.png"
done
echo "e2e: the window under 1252, 932 and 950 equals the 936 one, pixel for pixel"
