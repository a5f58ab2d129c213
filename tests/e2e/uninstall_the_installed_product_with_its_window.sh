#!/usr/bin/env bash
# The real installer's own uninstaller, end to end: a silent install of a package made by the
# package writer, a data file the product made, then Uninstaller.exe from the product folder with
# its window: the uninstall button, the result's box, exit code 0; the installed files, the
# shortcuts, the start-menu folder, the uninstall entry and the uninstaller itself are gone, the
# product's own file stays.
#
#   uninstall_the_installed_product_with_its_window.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACTS
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银卸载$$" "e2e-$$"
e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" --no-start-server
e2e_reg_delete "$key"

wine "$work/setup.exe" /S /NOLAUNCH "/D=C:\\$folder_name" > /dev/null 2>&1 || e2e_fail "silent install: exit $?"
[ -f "$installed/Uninstaller.exe" ] || e2e_fail "no uninstaller in $installed"
[ "$(e2e_reg_value "$key" QuietUninstallString)" = "\"C:\\$folder_name\\$product\\Uninstaller.exe\" /S" ] ||
  e2e_fail "QuietUninstallString: $(e2e_reg_value "$key" QuietUninstallString)"
printf 'the shop data' > "$installed/数据/mine.db"

caption="卸载$product"
E2E_AT[uninstall]="500 360"
e2e_start_installer "$installed/Uninstaller.exe" "$caption"
e2e_screenshot "$artifacts/1-confirmation.png"
e2e_click uninstall
e2e_wait_box "$caption"
box=$E2E_BOX
[ -n "$box" ] || e2e_fail "no result box"
sleep 0.5
timeout 10 xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return
e2e_wait_exit 30
[ "$E2E_EXIT" = 0 ] || e2e_fail "the uninstaller ended with $E2E_EXIT, not 0"

# The uninstaller removes itself once it has ended.
for _ in $(seq 1 100); do [ -e "$installed/Uninstaller.exe" ] || break; sleep 0.1; done
left=$(cd "$installed" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./数据 ./数据/mine.db " ] || e2e_fail "left in the product folder: $left"
[ -z "$(e2e_reg_value "$key" DisplayName)" ] || e2e_fail "the uninstall entry stayed"
[ -e "$start_menu" ] && e2e_fail "the start-menu folder stayed"
[ -e "$HOME/Desktop/$product.lnk" ] && e2e_fail "the desktop shortcut stayed"
e2e_log "uninstalled; screenshots in $artifacts"
exit 0
