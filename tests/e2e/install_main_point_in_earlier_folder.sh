#!/usr/bin/env bash
# An earlier installation's "InstallLocation" (written without its backslash) is the folder the
# installer offers; pressing install at once installs the main cashier point there: the whole tree
# with the server's files, the server's desktop shortcut, the server and the client started.
#
#   install_main_point_in_earlier_folder.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银主点$$" "e2e-main-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" --flags 3
wine reg add "HKLM\\SOFTWARE\\Wow6432Node\\$key" /v InstallLocation /t REG_SZ /d "C:\\$folder_name" /f >/dev/null 2>&1 ||
  e2e_fail "cannot write the earlier installation's entry"

e2e_start_installer "$work/setup.exe" "$product"
e2e_screenshot "$artifacts/pre-install.png"
# The edit offers the earlier folder with the backslash the folder rule adds.
e2e_open_path_edit || e2e_fail "the path edit does not open"
shown=$(e2e_edit_text)
[ "$shown" = "C:\\$folder_name\\" ] || e2e_fail "the edit offers '$shown', not C:\\$folder_name\\"
e2e_click install
e2e_wait_exit 120
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"

[ -d "$installed" ] || e2e_fail "nothing installed in $installed: the earlier folder was not offered"
diff -r -x install-record.txt -x Uninstaller.exe "$work/product" "$installed" || e2e_fail "the main point's tree differs from the product"
[ "$(e2e_reg_value "$key" InstallLocation)" = "C:\\$folder_name\\" ] || e2e_fail "InstallLocation is not C:\\$folder_name\\"
[ -f "$HOME/Desktop/${product}服务器.lnk" ] || e2e_fail "no server desktop shortcut on the main point"
[ -f "$HOME/Desktop/$product.lnk" ] || e2e_fail "no client desktop shortcut"
[ -f "$start_menu/${product}服务器.lnk" ] && [ -f "$start_menu/$product.lnk" ] || e2e_fail "start-menu shortcuts missing"
timeout 20 xdotool search --sync --onlyvisible --name '收银系统服务器' >/dev/null || e2e_fail "the server did not start"
timeout 20 xdotool search --sync --onlyvisible --name '收银客户端' >/dev/null || e2e_fail "the client did not start"
echo "e2e: main point installed into the earlier folder C:\\$folder_name\\, server and client started"
