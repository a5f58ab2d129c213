#!/usr/bin/env bash
# An installer runs from a downloads folder, where a DLL named like a system DLL may wait beside it.
# With copies of such a DLL planted next to setup.exe, a whole installation (window, folder
# browser's shell, shortcuts, registry, started programs) must never load one: each copy would
# leave a marker file the moment it was loaded.
#
#   planted_dll_is_not_loaded.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER PLANTED.dll
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4 planted=$5
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银植入$$" "e2e-planted-$$"

e2e_start_display
e2e_make_product "$work/product" "$demo" "$product"
mkdir -p "$work/downloads"
e2e_pack "$mkinstaller" "$stub" "$work/downloads/setup.exe" "$work/product" "$product" --flags 0
# DLLs the installer, the framework and the shell load at run time.
for name in msimg32 comctl32 uxtheme version dwmapi gdiplus riched20 cryptbase propsys profapi userenv winmm \
            imm32 msctf oleaut32 shlwapi comdlg32 rpcrt4 urlmon wininet; do
  cp "$planted" "$work/downloads/$name.dll"
done
export POS_PLANTED_MARKER="Z:${work//\//\\}\\loaded.marker"

e2e_start_installer "$work/downloads/setup.exe" "$product"
e2e_type_folder "C:\\$folder_name"
e2e_click install
e2e_wait_exit 120
[ ! -e "$work/loaded.marker" ] || e2e_fail "a DLL planted beside the installer was loaded"
[ "$E2E_EXIT" = 0 ] || e2e_fail "installer exit code $E2E_EXIT"
[ -d "$(e2e_drive_c)/$folder_name/$product" ] || e2e_fail "nothing installed"
echo "e2e: a whole installation loaded none of the DLLs planted beside setup.exe"
