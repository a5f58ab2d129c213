#!/usr/bin/env bash
# The whole installer under Wine on a private screen: the window opens 600x400, centred, with the
# package's display name as caption; its caption area drags it (not over text) and a double click
# there changes nothing; an unticked agreement makes the install button do nothing;
# ticked again, with the secondary point chosen and a folder typed, the install runs to exit code 0,
# leaves the server's files out and registers the product as a secondary point is registered.
#
#   install_secondary_point.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银测试$$" "e2e-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" \
  --licence-url https://example.com/licence
e2e_reg_delete "$key"

e2e_start_installer "$work/setup.exe" "$product"
e2e_geometry
[ "$E2E_W" = 600 ] && [ "$E2E_H" = 400 ] || e2e_fail "window is ${E2E_W}x${E2E_H}, not 600x400"
screen_w=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\).*/\1/p')
screen_h=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\).*/\2/p')
# Centred on the work area (the whole screen here, give or take a panel of a few pixels).
dx=$((E2E_X - (screen_w - 600) / 2)) dy=$((E2E_Y - (screen_h - 400) / 2))
[ ${dx#-} -le 4 ] && [ ${dy#-} -le 40 ] || e2e_fail "window at $E2E_X,$E2E_Y is not centred on ${screen_w}x${screen_h}"
# The top 270 rows drag the window, except over text and buttons; a double click there changes
# nothing.
drag() { # drag X Y: from that point of the window, 50 right and 30 down
  e2e_geometry
  xdotool mousemove $((E2E_X + $1)) $((E2E_Y + $2)) sleep 0.2 mousedown 1 sleep 0.2 mousemove_relative 20 10 \
    sleep 0.1 mousemove_relative 30 20 sleep 0.2 mouseup 1 sleep 0.5
}
start_x=$E2E_X start_y=$E2E_Y
xdotool mousemove $((E2E_X + 300)) $((E2E_Y + 150)) sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.5
e2e_geometry
[ "$E2E_X,$E2E_Y,$E2E_W,$E2E_H" = "$start_x,$start_y,600,400" ] || e2e_fail "a double click on the caption area changed the window"
drag 300 150
e2e_geometry
[ "$E2E_X,$E2E_Y" = "$((start_x + 50)),$((start_y + 30))" ] || e2e_fail "the caption area did not drag the window ($E2E_X,$E2E_Y)"
drag 80 247 # the role question, a text control
e2e_geometry
[ "$E2E_X,$E2E_Y" = "$((start_x + 50)),$((start_y + 30))" ] || e2e_fail "a text control in the caption area dragged the window"
e2e_screenshot "$artifacts/pre-install.png"

# Unticked agreement: the install button does nothing (no installing panel, nothing written).
e2e_click licenceCheck
e2e_click install
sleep 1
e2e_screenshot "$artifacts/agreement-unticked.png"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the installer ended with the agreement unticked"
[ ! -e "$(e2e_drive_c)/$folder_name" ] || e2e_fail "files were written with the agreement unticked"
[ "$(e2e_pixel "$artifacts/agreement-unticked.png" 40 343)" != "$(e2e_pixel "$artifacts/pre-install.png" 40 343)" ] &&
  e2e_fail "the window changed where the progress bar would show"

# Ticked again, the secondary point and a typed folder (the folder rule adds the backslash).
e2e_click licenceCheck
e2e_click subCheckText
e2e_type_folder "C:\\$folder_name"
e2e_screenshot "$artifacts/secondary-point-chosen.png"
e2e_click install
# The installing panel shows while the job runs: keep the first picture in which it does.
for i in $(seq 1 40); do
  kill -0 "$E2E_PID" 2>/dev/null || break
  e2e_screenshot "$work/during-$i.png" && cp "$work/during-$i.png" "$artifacts/installing.png"
  sleep 0.05
done
e2e_wait_exit 120
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"

# The tree: everything of the product except the server's files; their folders still exist.
[ -d "$installed" ] || e2e_fail "nothing installed in $installed"
(cd "$work/product" && find . -type f | sort) > "$work/expected.txt"
grep -v -e '服务器\.' -e 'RkServer_' "$work/expected.txt" > "$work/expected-secondary.txt"
# Beside the product's files: the installer's record and our uninstaller.
[ -f "$installed/install-record.txt" ] && [ -f "$installed/Uninstaller.exe" ] || e2e_fail "no install record or uninstaller"
(cd "$installed" && find . -type f ! -name install-record.txt ! -name Uninstaller.exe | sort) > "$work/installed.txt"
diff "$work/expected-secondary.txt" "$work/installed.txt" || e2e_fail "installed files differ from the secondary point's share"
while read -r file; do
  cmp -s "$work/product/$file" "$installed/$file" || e2e_fail "$file differs"
done < "$work/installed.txt"
[ -d "$installed/jars" ] || e2e_fail "the server archive's folder is missing"

# The uninstall entry, in the registry's 32-bit view.
expect_value() {
  local actual
  actual=$(e2e_reg_value "$key" "$1")
  [ "$actual" = "$2" ] || e2e_fail "$1 is '$actual', expected '$2'"
}
expect_value DisplayName "$product"
expect_value DisplayVersion 1.10.10
expect_value Publisher 示例科技
expect_value InstallLocation "C:\\$folder_name\\"
expect_value UninstallString "C:\\$folder_name\\$product\\Uninstall.exe"
# The icon names a program of the product folder that this point installed.
icon=$(e2e_reg_value "$key" DisplayIcon)
case "$icon" in
  "C:\\$folder_name\\$product\\"*.exe) ;;
  *) e2e_fail "DisplayIcon '$icon' is not in the product folder" ;;
esac
[ -f "$installed/${icon##*\\}" ] || e2e_fail "DisplayIcon '$icon' names no installed program"

# Shortcuts of the client on the desktop and in the start-menu folder; no server shortcut on the
# desktop of a secondary point.
[ -f "$HOME/Desktop/$product.lnk" ] || e2e_fail "no desktop shortcut of the client"
[ ! -e "$HOME/Desktop/${product}服务器.lnk" ] || e2e_fail "a server desktop shortcut on a secondary point"
[ -f "$start_menu/$product.lnk" ] || e2e_fail "no start-menu shortcut of the client"

# The client started (the demo client's window).
timeout 20 xdotool search --sync --onlyvisible --name '收银客户端' >/dev/null || e2e_fail "the client did not start"
echo "e2e: secondary point installed into C:\\$folder_name\\$product, client started"
