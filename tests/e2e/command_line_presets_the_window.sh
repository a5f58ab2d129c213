#!/usr/bin/env bash
# The installer opened with /ROLE=secondary and /D= but without /S: the window offers that folder
# (slashes written as backslashes, the folder rule applied) and that role, and installing at once
# puts a secondary point's share of the product there.
#
#   command_line_presets_the_window.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银预设$$" "e2e-preset-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product"
e2e_reg_delete "$key"

e2e_start_installer "$work/setup.exe" "$product" /ROLE=secondary "/D=C:/$folder_name"
e2e_screenshot "$artifacts/preset.png"
e2e_open_path_edit || e2e_fail "the path edit does not open"
offered=$(e2e_edit_text)
[ "$offered" = "C:\\$folder_name\\" ] || e2e_fail "the path edit offers '$offered', not C:\\$folder_name\\"
e2e_click install
e2e_wait_exit 120
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"

[ -d "$installed" ] || e2e_fail "nothing installed in $installed"
(cd "$work/product" && find . -type f | sort) | grep -v -e '服务器\.' -e 'RkServer_' > "$work/expected.txt"
# Beside the product's files: the installer's record and our uninstaller.
[ -f "$installed/install-record.txt" ] && [ -f "$installed/Uninstaller.exe" ] || e2e_fail "no install record or uninstaller"
(cd "$installed" && find . -type f ! -name install-record.txt ! -name Uninstaller.exe | sort) > "$work/installed.txt"
diff "$work/expected.txt" "$work/installed.txt" || e2e_fail "installed files differ from the secondary point's share"
[ "$(e2e_reg_value "$key" InstallLocation)" = "C:\\$folder_name\\" ] || e2e_fail "InstallLocation is not C:\\$folder_name\\"
[ ! -e "$HOME/Desktop/${product}服务器.lnk" ] || e2e_fail "a server desktop shortcut on a secondary point"
echo "e2e: /ROLE=secondary /D=C:/$folder_name preset the window; installed into C:\\$folder_name\\$product"
