#!/usr/bin/env bash
# The demo package under four system code pages: Simplified Chinese (936) first, then a Western
# (1252), a Japanese (932) and a Traditional-Chinese (950) locale. Under each one the silent
# installer, given a Chinese folder on its command line, must install the same tree with the same
# Chinese names, write the same uninstall entry (key, DisplayName, paths) and the same shortcuts,
# and the uninstaller must remove all of it. A folder GBK cannot hold is refused with exit code 5.
set -euo pipefail
wine_run=$1 mkinstaller=$2 stub=$3 product_folder=$4 probe=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d /tmp/pos-codepages-XXXXXX)
product=收银系统
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
startmenu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
links=("$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk" "$startmenu/$product.lnk"
       "$startmenu/${product}服务器.lnk")
# The programs the installer starts, ended by the clean-up too: a run that fails part-way must not
# leave a running client for the next one to be refused by.
programs=("$product.exe" "${product}服务器.exe" javaw.exe)
end_programs() {
  for program in "${programs[@]}"; do
    POS_WINE_LOCALE= "$wine_run" taskkill /F /IM "$program" >/dev/null 2>&1 || true
  done
  # One whose display has gone no longer answers taskkill: ended by its process id, found by the
  # scratch folder of this run that its path holds.
  local pid
  for pid in $(pgrep -f -- "${work##*/}" || true); do
    [ "$pid" != $$ ] && kill -KILL "$pid" 2>/dev/null || true
  done
}
cleanup() {
  end_programs
  POS_WINE_LOCALE= "$wine_run" reg delete "$uninstall" /f /reg:32 >/dev/null 2>&1 || true
  rm -rf "$startmenu" "${links[0]}" "${links[1]}" "$work"
}
[ -n "${POS_KEEP:-}" ] || trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAILED ($locale): $*"; [ -f "$work/$page.log" ] && cat "$work/$page.log"; exit 1; }

# The demo's own recipe (demo/CMakeLists.txt), packed under the project's locale.
locale=zh_CN.UTF-8 page=936
"$wine_run" "$mkinstaller" --quiet --product-name "$product" --publisher 示例科技有限公司 \
  --licence-url https://example.com/licence --product-version 3.2.0 --stub "Z:$stub" -o "Z:$work/setup.exe" \
  "Z:$product_folder"

# Runs a program under the row's locale; its exit code is in $code.
run() { set +e; POS_WINE_LOCALE=$locale "$wine_run" "$@" > "$work/out.txt" 2>&1; code=$?; set -e; }
# Registry values read back under the project's locale, where reg.exe prints GBK.
regvalue() {
  POS_WINE_LOCALE= "$wine_run" reg query "$uninstall" /v "$1" /reg:32 2>/dev/null | iconv -f gbk -t utf-8 |
    tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
# Every name below a folder with its size and sum, one a line: what "the same tree" means.
tree_of() { (cd "$1" && find . -mindepth 1 -printf '%y %s %p\n' | sort | while read -r kind size name; do
  [ "$kind" = f ] && sum=$(cksum < "$name" | cut -d' ' -f1) || sum=-
  printf '%s %s %s %s\n' "$kind" "$size" "$sum" "$name"
done); }
# True when the shortcut holds its program's folder (the working directory) and the program's
# name in UTF-16, as a shell link saved through the wide interface stores them: the folder as
# text, the name as the last item of the target's item list. Only the link's ANSI copy of the
# whole path depends on the system's code page, so it is not looked at.
link_names() {
  python3 - "$1" "$2" "$3" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
sys.exit(0 if all(text.encode('utf-16-le') in data for text in sys.argv[2:]) else 1)
EOF
}

for row in "zh_CN.UTF-8 936" "en_US.UTF-8 1252" "ja_JP.UTF-8 932" "zh_TW.UTF-8 950"; do
  read -r locale page <<< "$row"
  echo "== $locale (code page $page)"
  # The row must really run under its code page, or it would prove nothing.
  set +e; POS_EXPECTED_ANSI_CODE_PAGE=$page POS_WINE_LOCALE=$locale "$wine_run" "$probe" \
    --gtest_filter=TextEncodingTest.runsUnderTheExpectedAnsiCodePage > "$work/out.txt" 2>&1; code=$?; set -e
  [ "$code" -eq 0 ] || { cat "$work/out.txt"; fail "Wine does not run with code page $page"; }

  # A Chinese folder with a blank, passed as one argument (Wine quotes it) in UTF-16.
  folder="$work/门店 $page"
  windows_folder="Z:${folder//\//\\}"
  # With a display the installer starts the client and the server as the window would.
  launch=/NOLAUNCH
  [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null && launch=/LAUNCH
  run "$work/setup.exe" /S $launch "/LOG=Z:$work/$page.log" "/D=$windows_folder"
  [ "$code" -eq 0 ] || fail "silent install: exit $code"
  installed="$folder/$product"
  [ -d "$installed/数据" ] || fail "no folder 数据 below $installed: $(ls "$folder")"
  [ -f "$installed/${product}服务器.exe" ] || fail "no server program"
  diff -r -x install-record.txt -x Uninstaller.exe "$product_folder" "$installed" || fail "installed tree differs"
  tree_of "$installed" | grep -v -e 'install-record.txt$' > "$work/tree-$page.txt"
  [ "$page" = 936 ] || diff "$work/tree-936.txt" "$work/tree-$page.txt" || fail "another tree than under 936"
  grep -q "^product	$product$" "$installed/install-record.txt" || fail "the record does not name $product"

  [ "$(regvalue DisplayName)" = "$product" ] || fail "DisplayName $(regvalue DisplayName)"
  [ "$(regvalue Publisher)" = 示例科技有限公司 ] || fail "Publisher $(regvalue Publisher)"
  [ "$(regvalue InstallLocation)" = "$windows_folder\\" ] || fail "InstallLocation $(regvalue InstallLocation)"
  [ "$(regvalue DisplayIcon)" = "$windows_folder\\$product\\${product}服务器.exe" ] ||
    fail "DisplayIcon $(regvalue DisplayIcon)"
  [ "$(regvalue UninstallString)" = "$windows_folder\\$product\\Uninstall.exe" ] ||
    fail "UninstallString $(regvalue UninstallString)"
  [ "$(regvalue QuietUninstallString)" = "\"$windows_folder\\$product\\Uninstaller.exe\" /S" ] ||
    fail "QuietUninstallString $(regvalue QuietUninstallString)"
  for link in "${links[@]}"; do
    [ -f "$link" ] || fail "no shortcut $link"
  done
  link_names "${links[0]}" "$windows_folder\\$product\\" "$product.exe" ||
    fail "the desktop shortcut names another program"
  link_names "${links[3]}" "$windows_folder\\$product\\" "${product}服务器.exe" ||
    fail "the start-menu shortcut names another program"

  if [ "$launch" = /LAUNCH ]; then
    # The demo client starts under this code page too, and while it runs the uninstaller finds it
    # by its Chinese module name and refuses.
    timeout 60 xdotool search --sync --onlyvisible --name "^$product - 收银客户端\$" >/dev/null ||
      fail "the client's window did not show"
    run "$installed/Uninstaller.exe" /S "/LOG=Z:$work/$page.log"
    [ "$code" -eq 3 ] || fail "uninstall while the client runs: exit $code"
    end_programs
    # The next row must not take this client's window for its own.
    for _ in $(seq 100); do
      xdotool search --onlyvisible --name "^$product - 收银客户端\$" >/dev/null 2>&1 || break
      sleep 0.1
    done
  fi
  # A program that was just ended may still be listed for a moment.
  for _ in $(seq 50); do
    run "$installed/Uninstaller.exe" /S "/LOG=Z:$work/$page.log"
    [ "$code" -eq 3 ] || break
    sleep 0.2
  done
  [ "$code" -eq 0 ] || fail "silent uninstall: exit $code"
  # The uninstaller's last step removes it (and the folder) once it has ended: a helper that waits
  # for its end, which on a machine busy with the rest of the suite has taken more than 10 s.
  for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
  [ -e "$installed" ] && fail "left behind: $(cd "$installed" && find . -mindepth 1)"
  [ -z "$(regvalue DisplayName)" ] || fail "the uninstall entry is still there"
  for link in "${links[@]}"; do
    [ -e "$link" ] && fail "shortcut left: $link"
  done
  [ -e "$startmenu" ] && fail "start-menu folder left"
done

# Hangul is in none of GBK: such a folder is refused as one the installer cannot write to, and
# nothing is made.
locale=en_US.UTF-8 page=refused
run "$work/setup.exe" /S "/LOG=Z:$work/$page.log" "/D=Z:${work//\//\\}\\매장"
[ "$code" -eq 5 ] || fail "a folder GBK cannot hold: exit $code"
[ -e "$work/매장" ] && fail "the refused folder was made"
grep -q "failure: 安装路径Z:.*\\\\??中有安装程序不支持的字符,请重新选择安装路径$" "$work/$page.log" || fail "no refusal in the log"
grep -q "result: .* exit code 5$" "$work/$page.log" || fail "no result line"
echo "PASSED"
