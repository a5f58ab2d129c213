#!/usr/bin/env bash
# A folder typed without its backslash is taken over, backslash added, when the folder button is
# pressed; cancelling the folder browser keeps it in the edit, and the installation then goes there.
#
#   folder_browser_cancel_keeps_the_typed_folder.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银浏览$$" "e2e-browse-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" --flags 0
e2e_start_installer "$work/setup.exe" "$product"
e2e_type_folder "C:\\$folder_name"
e2e_click changeInstallPath

# The browser, by the caption Wine gives it (Chinese or English). It runs its own loop inside the
# click's handler, so the installer's window does not respond until it is closed.
browser=$(timeout 10 xdotool search --sync --onlyvisible --name '文件夹|[Ff]older' 2>/dev/null | head -n 1)
[ -n "$browser" ] || e2e_fail "the folder browser did not open"
sleep 0.5
e2e_screenshot "$artifacts/browser-open.png"
# The browser is the window's own and opens over it: moved aside, it leaves the edit in view.
timeout 10 xdotool windowmove --sync "$browser" 960 0 2>/dev/null || xdotool windowmove "$browser" 960 0
sleep 0.3
e2e_edit_picture "$work/browsing.png"
# Escape to the focused browser (a key sent to a window by XSendEvent can end up elsewhere).
timeout 10 xdotool windowactivate --sync "$browser" 2>/dev/null
sleep 0.3
xdotool key Escape
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name '文件夹|[Ff]older' 2>/dev/null | grep -qx "$browser" || break
  sleep 0.1
done
xdotool search --onlyvisible --name '文件夹|[Ff]older' 2>/dev/null | grep -qx "$browser" &&
  e2e_fail "the folder browser did not close"
e2e_screenshot "$artifacts/after-cancel.png"
e2e_edit_picture "$work/cancelled.png"
[ "$(compare -metric AE "$work/browsing.png" "$work/cancelled.png" null: 2>&1)" = 0 ] ||
  e2e_fail "cancelling the browser changed the edit"
# The edit holds the folder with its backslash (read from its native window, which a click opens).
e2e_open_path_edit || e2e_fail "the path edit does not open"
shown=$(e2e_edit_text)
[ "$shown" = "C:\\$folder_name\\" ] || e2e_fail "the edit shows '$shown' after the browser was cancelled"

e2e_click install
e2e_wait_exit 120
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"
[ -d "$(e2e_drive_c)/$folder_name/$product" ] || e2e_fail "not installed into the typed folder C:\\$folder_name\\"
[ "$(e2e_reg_value "$key" InstallLocation)" = "C:\\$folder_name\\" ] || e2e_fail "InstallLocation is not the typed folder"
echo "e2e: the typed folder survived a cancelled folder browser and received the product"
