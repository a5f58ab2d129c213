#!/usr/bin/env bash
# The silent mode end to end under Wine: a stub with the installer's command-line modes is packed by
# the Windows mkinstaller and run as a deployment tool would run it. Checks the installed tree, the
# uninstall entry in the 32-bit registry view, the shortcuts, the programs started, the exit codes
# and the log lines, a reinstall over the first install, a secondary point, and each failure with
# nothing half-written.
set -euo pipefail
# Inverts the byte at offset $2 of file $1: it differs from what was there, whatever that was.
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
wine_run=$1 mkinstaller=$2 stub=$3 stand_in=$4 installer=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d /tmp/pos-silent-XXXXXX)
drive="$WINEPREFIX/dosdevices/t:"
cleanup() {
  [ -n "${waiting:-}" ] && kill "$waiting" 2>/dev/null || true
  rm -f "$drive"
  mountpoint -q "$work/small" 2>/dev/null && umount "$work/small"
  "$wine_run" reg delete "$uninstall" /f /reg:32 >/dev/null 2>&1 || true
  rm -rf "$startmenu" "$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk"
  rm -rf "$work"
}
fail() { echo "FAILED: $*"; [ -f "$work/install.log" ] && cat "$work/install.log"; exit 1; }

product="收银静默$$"
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
startmenu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
trap cleanup EXIT
trap 'exit 1' INT TERM # so that a timeout still cleans up

src="$work/src"
mkdir -p "$src/jars" "$src/数据"
cp "$stand_in" "$src/$product.exe"
cp "$stand_in" "$src/${product}服务器.exe"
head -c 50000 /dev/urandom > "$src/jars/RkServer_1.jar"
printf '今日营业额' > "$src/数据/账单.txt"
printf 'uninstaller' > "$src/Uninstall.exe"
"$wine_run" "$mkinstaller" -q --product-name "$product" --publisher 某某科技 --licence-url http://licence/ \
  --product-version 2.5 --chunks 2 --level 1 --stub "Z:$stub" -o "Z:$work/setup.exe" "Z:$src"

# Runs the installer; its exit code is in $code.
install() { set +e; "$wine_run" "$work/setup.exe" "$@" > "$work/out.txt" 2>&1; code=$?; set -e; }
regvalue() {
  "$wine_run" reg query "$uninstall" /v "$1" /reg:32 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
started() { iconv -f gbk -t utf-8 < "$1/started.log"; } # the stand-ins write their GBK names
# Waits (at most a minute: a loaded machine starts Wine programs slowly) until the started
# programs' log holds the line.
wait_started() {
  for _ in $(seq 300); do
    [ -f "$1/started.log" ] && started "$1" | grep -q "^$2\$" && return 0
    sleep 0.2
  done
  return 1
}
logline() { grep -q -- "^[0-9-]* [0-9:]* $1\$" "$work/install.log" || fail "no log line: $1"; }

# 1. Silent install into a folder with blanks: tree, entry, shortcuts, started programs, log. The
# folder is one argument here, so Wine quotes it on the command line as deployment tools do.
target="Z:$work/My Shop"
install /S /LOG="Z:$work/install.log" "/D=$target"
[ "$code" -eq 0 ] || fail "silent install: exit $code"
wait_started "$work/My Shop/$product" "${product}服务器.exe" || fail "the server was not started"
started "$work/My Shop/$product" | grep -q "^$product.exe" && fail "a silent install started the client"
rm "$work/My Shop/$product/started.log"
diff -r -x install-record.txt -x Uninstaller.exe "$src" "$work/My Shop/$product" || fail "installed tree differs"
[ "$(regvalue DisplayVersion)" = "2.5" ] || fail "DisplayVersion $(regvalue DisplayVersion)"
[ "$(regvalue InstallLocation)" = "Z:\\tmp\\${work#/tmp/}\\My Shop\\" ] || fail "InstallLocation $(regvalue InstallLocation)"
[ "$(regvalue NoModify)" = "0x1" ] || fail "NoModify"
[ "$(regvalue URLInfoAbout)" = "http://licence/" ] || fail "URLInfoAbout"
[ "$(regvalue EstimatedSize)" != "" ] || fail "EstimatedSize"
"$wine_run" reg query "$uninstall" /reg:64 >/dev/null 2>&1 && fail "an entry in the 64-bit view"
for link in "$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk" "$startmenu/$product.lnk" \
            "$startmenu/${product}服务器.lnk"; do
  [ -f "$link" ] || fail "no shortcut $link"
done
logline "start: silent install by .*setup.exe"
logline "product: $product"
logline "version: 2.5"
logline "folder: Z:.*\\\\My Shop\\\\"
logline "role: main"
logline "chunk 1 of 2: [0-9]* bytes, CRC-32 ok"
logline "chunk 2 of 2: [0-9]* bytes, CRC-32 ok"
logline "result: installed, exit code 0"

# 2. Reinstall without /D=: the earlier folder, the same entry, the files replaced.
printf 'changed' > "$work/My Shop/$product/Uninstall.exe"
install /s /log="Z:$work/install.log" /LAUNCH
[ "$code" -eq 0 ] || fail "reinstall: exit $code"
[ "$(cat "$work/My Shop/$product/Uninstall.exe")" = "uninstaller" ] || fail "reinstall kept the old file"
wait_started "$work/My Shop/$product" "$product.exe" || fail "/LAUNCH did not start the client"
# A key name is unique in its view: one entry means none in the other view.
[ "$(regvalue InstallLocation)" = "Z:\\tmp\\${work#/tmp/}\\My Shop\\" ] || fail "reinstall moved the entry"
"$wine_run" reg query "$uninstall" /reg:64 >/dev/null 2>&1 && fail "a second entry in the 64-bit view"

# 3. A secondary point: no server files, no server shortcut in its start menu.
rm -rf "$startmenu"
install /S /ROLE=secondary /NOLAUNCH /D=Z:$work/Second
[ "$code" -eq 0 ] || fail "secondary: exit $code"
[ -e "$work/Second/$product/${product}服务器.exe" ] && fail "secondary point got the server program"
[ -e "$work/Second/$product/jars/RkServer_1.jar" ] && fail "secondary point got the server archive"
[ -f "$work/Second/$product/$product.exe" ] || fail "secondary point lacks the client"
[ -e "$startmenu/${product}服务器.lnk" ] && fail "secondary point got a server shortcut"
[ -e "$work/Second/$product/started.log" ] && fail "/NOLAUNCH started something"

# 4. Damaged: one flipped byte inside a chunk, nothing written.
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
cp "$work/setup.exe" "$work/good.exe"
first=$(be32 "$work/setup.exe" "$(be32 "$work/setup.exe" 80)")
flip_byte "$work/setup.exe" $((first + 40))
rm -f "$work/install.log"
install /S /LOG="Z:$work/install.log" /D=Z:$work/Damaged
[ "$code" -eq 2 ] || fail "damaged: exit $code"
[ -e "$work/Damaged" ] && fail "a damaged installer wrote something"
logline "failure: 安装程序已损坏，请重新下载"
logline "result: damaged installer, exit code 2"
cp "$work/good.exe" "$work/setup.exe"

# 5. The client running from a folder named like the product.
mkdir -p "$work/Old/$product"
cp "$stand_in" "$work/Old/$product/$product.exe"
"$wine_run" "$work/Old/$product/$product.exe" wait "Z:$work/running" & waiting=$!
# The client writes the file from its own main function, when its modules are listed: under load
# the Wine process takes seconds to get there.
for _ in $(seq 300); do [ -e "$work/running" ] && break; sleep 0.1; done
[ -e "$work/running" ] || fail "the running client did not start"
install /S /LOG="Z:$work/install.log" /D=Z:$work/Running
kill "$waiting"; wait "$waiting" 2>/dev/null || true; waiting=
[ "$code" -eq 3 ] || fail "running client: exit $code"
[ -e "$work/Running" ] && fail "wrote while the client runs"
logline "failure: ${product}正在运行，请关闭${product}后安装"

# 6. Too little space: a 100 MB drive (a tmpfs behind the drive letter T:).
mkdir -p "$work/small"
if mount -t tmpfs -o size=100m tmpfs "$work/small" 2>/dev/null; then
  ln -sfn "$work/small" "$drive"
  install /S /LOG="Z:$work/install.log" /D=T:\\Shop
  [ "$code" -eq 4 ] || fail "small drive: exit $code"
  [ -z "$(ls -A "$work/small")" ] || fail "wrote to the small drive"
  logline "failure: 所选磁盘空间不足,磁盘可用空间为[0-9]*M,安装所需最少空间为180M"
else
  echo "skipped the small drive: tmpfs cannot be mounted here"
fi

# 7. An unwritable target: a file where the product folder belongs.
mkdir -p "$work/Blocked here"
printf 'in the way' > "$work/Blocked here/$product"
install /S /LOG="Z:$work/install.log" /D=Z:$work/Blocked here
[ "$code" -eq 5 ] || fail "unwritable: exit $code"
logline "failure: 安装失败,请重新选择安装路径"
logline "result: files or folders could not be written, exit code 5"

# 8. A bad command line, and the usage of a silent run, show no box.
install /S /BOGUS /LOG="Z:$work/install.log"
[ "$code" -eq 1 ] || fail "unknown switch: exit $code"
install /S /?
[ "$code" -eq 0 ] || fail "/S /?: exit $code"
# 9. The real installer, its window never made: the same silent install from its entry function.
if [ -n "$installer" ]; then
  "$wine_run" "$mkinstaller" -q --product-name "$product" --no-start-server --chunks 1 --level 1 \
    --stub "Z:$installer" -o "Z:$work/real-setup.exe" "Z:$src"
  set +e; "$wine_run" "$work/real-setup.exe" /S "/D=Z:$work/Real Till" > /dev/null 2>&1; code=$?; set -e
  [ "$code" -eq 0 ] || fail "the real installer's silent install: exit $code"
  diff -r -x install-record.txt -x Uninstaller.exe "$src" "$work/Real Till/$product" || fail "the real installer's tree differs"
  set +e; "$wine_run" "$work/real-setup.exe" /S /NOSUCH > /dev/null 2>&1; code=$?; set -e
  [ "$code" -eq 1 ] || fail "the real installer's bad command line: exit $code"
fi
echo "silent install under Wine: ok"
