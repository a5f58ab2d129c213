#!/usr/bin/env bash
# The uninstaller window clicked through on a virtual screen, on a stand-in removal that removes
# nothing: cancelling ends with 9; the uninstall button shows the progress panel half filled, then
# the result's box over the window, and Return on it ends the program with 0. Screenshots of the
# confirmation, the progress panel and the box are kept.
#
#   uninstall_window_asks_removes_and_tells.sh STAND_IN.exe ARTIFACTS
set -uo pipefail
stand_in=$1 artifacts=$2
source "$(dirname "$0")/lib.sh"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_stop_display' EXIT
e2e_start_display
caption=卸载收银系统
E2E_AT[cancel]="325 360"
E2E_AT[uninstall]="500 360"

# What the window shows at a point of the last screenshot, "R,G,B".
at() { e2e_pixel "$shot" "$1" "$2"; }
green() { local c=(${1//,/ }); [ "${c[1]}" -gt $((c[0] + 40)) ]; }
orange() { local c=(${1//,/ }); [ "${c[0]}" -gt 200 ] && [ "${c[2]}" -lt 100 ]; }

# Cancelled: nothing removed, exit code 9.
e2e_start_installer "$stand_in" "$caption" "Z:$work/hold"
shot="$artifacts/1-confirmation.png"
e2e_screenshot "$shot"
orange "$(at 430 345)" || e2e_fail "no orange uninstall button at 430,345: $(at 430 345)"
e2e_click cancel
e2e_wait_exit 20
[ "$E2E_EXIT" = 9 ] || e2e_fail "cancel ended with $E2E_EXIT, not 9"

# Removed: the progress panel while the removal holds at half, then the box, then exit code 0.
e2e_start_installer "$stand_in" "$caption" "Z:$work/hold"
e2e_click uninstall
sleep 0.7
shot="$artifacts/2-progress.png"
e2e_screenshot "$shot"
green "$(at 40 343)" || e2e_fail "the done half of the bar is not green: $(at 40 343)"
[ "$(at 560 343)" = "227,227,227" ] || e2e_fail "the rest of the bar is not the grey track: $(at 560 343)"
touch "$work/hold"
e2e_wait_box "$caption"
box=$E2E_BOX
[ -n "$box" ] || e2e_fail "no result box"
sleep 0.5
import -window root "$work/screen.png"
e2e_geometry
convert "$work/screen.png" -crop "${E2E_W}x${E2E_H}+${E2E_X}+${E2E_Y}" +repage "$artifacts/3-result.png"
timeout 10 xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return
e2e_wait_exit 20
[ "$E2E_EXIT" = 0 ] || e2e_fail "the removal ended with $E2E_EXIT, not 0"
e2e_log "screenshots in $artifacts"
