#!/usr/bin/env bash
# The installer driven by the keyboard alone, under Wine on a private screen. Alt+F4 and Escape
# each end a fresh installer before it installs. Then: the focus starts on the install button with
# its focus mark; Tab walks the stops and wraps to the role, whose right arrow picks the secondary
# point; Tab opens the path edit, where a folder is typed and Escape only leaves the edit; Space
# unticks the agreement (the install button then looks disabled and Tab passes it) and ticks it
# again; Enter on the install button installs, and neither Escape nor Alt+F4 ends the window while
# it does. The product ends up installed as a secondary point in the typed folder.
#
#   keyboard_alone_installs_the_product.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银键盘$$" "e2e-keys-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" \
  --licence-url https://example.com/licence
e2e_reg_delete "$key"

# keys KEY...: to the activated installer window, a pause after each.
keys() {
  timeout 10 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.35
  done
}
mark_colour="31,111,235" # the skin's focusmark
# marked X Y: whether the focus mark's colour is at that window point of a fresh screenshot.
marked() {
  e2e_screenshot "$work/now.png"
  [ "$(e2e_pixel "$work/now.png" "$1" "$2")" = "$mark_colour" ]
}

for closing in alt+F4 Escape; do
  e2e_start_installer "$work/setup.exe" "$product"
  keys "$closing"
  e2e_wait_exit 20
  [ "$E2E_EXIT" = running ] && e2e_fail "$closing did not end the installer before installing"
  [ ! -e "$(e2e_drive_c)/$folder_name" ] || e2e_fail "files were written after $closing"
done

e2e_start_installer "$work/setup.exe" "$product"
# The install button (420,335 to 580,385) has the focus: its mark lies two pixels outside it.
marked 500 333 || e2e_fail "the install button shows no focus mark at the start"
e2e_screenshot "$artifacts/first-focus.png"
# Tab: the minimise button, the close button, then the role (the main point, chosen).
keys Tab
marked 500 333 && e2e_fail "the focus mark stayed on the install button after Tab"
marked 524 8 || e2e_fail "Tab from the install button did not reach the minimise button"
keys Tab Tab
# The role's pick moves with the right arrow, and the focus with it.
keys Right
e2e_screenshot "$artifacts/secondary-chosen.png"
marked 320 237 || e2e_fail "the right arrow did not move the focus to the secondary point's mark"
# Tab into the path edit; typing there replaces the folder; Escape only leaves the edit.
keys Tab
typed=no
for attempt in 1 2 3; do
  xdotool key --delay 60 End shift+Home BackSpace sleep 0.2 type --delay 30 "C:\\$folder_name"
  sleep 0.3
  [ "$(e2e_edit_text)" = "C:\\$folder_name" ] && typed=yes && break
  e2e_log "the path edit holds '$(e2e_edit_text)' (attempt $attempt)"
  keys shift+Tab Tab
done
[ "$typed" = yes ] || e2e_fail "typing into the path edit reached through Tab failed"
keys Escape
sleep 0.5
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "Escape in the path edit ended the installer"
marked 554 269 || e2e_fail "Escape in the path edit did not move the focus to the folder button"
# The agreement: Space unticks it, the install button looks disabled and Tab passes it.
keys Tab
e2e_screenshot "$work/ticked.png"
keys space
e2e_screenshot "$artifacts/agreement-unticked.png"
[ "$(e2e_pixel "$work/ticked.png" 440 360)" != "$(e2e_pixel "$artifacts/agreement-unticked.png" 440 360)" ] ||
  e2e_fail "the install button does not look disabled with the agreement unticked"
keys Tab
marked 524 8 || e2e_fail "Tab did not pass the disabled install button"
keys shift+Tab space Tab
marked 500 333 || e2e_fail "the ticked agreement did not make the install button a stop again"
# Enter installs; Escape and Alt+F4 while it runs change nothing.
keys Return
xdotool key --clearmodifiers Escape sleep 0.1 alt+F4
e2e_wait_exit 120
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"

# The tree: the secondary point's share (no server files) in the typed folder, and its entry.
[ -d "$installed" ] || e2e_fail "nothing installed in $installed"
(cd "$work/product" && find . -type f | sort | grep -v -e '服务器\.' -e 'RkServer_') > "$work/expected.txt"
(cd "$installed" && find . -type f ! -name install-record.txt ! -name Uninstaller.exe | sort) > "$work/installed.txt"
diff "$work/expected.txt" "$work/installed.txt" || e2e_fail "installed files differ from the secondary point's share"
[ "$(e2e_reg_value "$key" InstallLocation)" = "C:\\$folder_name\\" ] || e2e_fail "the uninstall entry names another folder"
timeout 20 xdotool search --sync --onlyvisible --name '收银客户端' >/dev/null || e2e_fail "the client did not start"
echo "e2e: installed by keyboard into C:\\$folder_name\\$product"
