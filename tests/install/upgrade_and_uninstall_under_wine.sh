#!/usr/bin/env bash
# Upgrades and the uninstaller end to end under Wine, as a shop's administrator meets them: an
# upgrade refused by a file another program holds open, upgrades and first installs killed at
# several moments, two installers of one product at once, an upgrade that drops a file, and the
# uninstaller refusing while the client runs, then removing exactly what was installed.
set -euo pipefail
wine_run=$1 mkinstaller=$2 stub=$3 stand_in=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d /tmp/pos-upgrade-XXXXXX)
product="收银升级$$"
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
startmenu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
shop="$work/Shop"
installed="$shop/$product"
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_run" reg delete "$uninstall" /f /reg:32 >/dev/null 2>&1 || true
  rm -f "$WINEPREFIX/dosdevices/u:"
  mountpoint -q "$work/small" 2>/dev/null && umount "$work/small"
  rm -rf "$startmenu" "$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk" "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAILED: $*"; [ -f "$work/install.log" ] && tail -n 20 "$work/install.log"; exit 1; }

regvalue() {
  "$wine_run" reg query "$uninstall" /v "$1" /reg:32 2>/dev/null | iconv -f gbk -t utf-8 | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
# run EXE ARGS...: its exit code in $code.
run() { set +e; "$wine_run" "$@" > "$work/out.txt" 2>&1; code=$?; set -e; }
# The installed tree without what the installer adds and what the stand-ins write.
same_tree() { diff -r -q -x install-record.txt -x Uninstaller.exe -x started.log -x mine.db "$1" "$2" >/dev/null; }
# Starts the stand-in in one of its waiting modes and waits until it runs; its pid is pushed.
start_waiting() {
  local ready="$work/ready.$RANDOM"
  "$wine_run" "$@" "Z:$ready" > /dev/null 2>&1 &
  holders+=($!)
  for _ in $(seq 300); do [ -e "$ready" ] && return 0; sleep 0.1; done
  fail "the stand-in did not start: $*"
}
stop_waiting() { for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done; holders=(); sleep 0.5; }

# Two versions: v2 drops old.jar, changes common.jar and adds new.jar. Both carry a large file, so
# that an installation takes long enough to be killed in the middle.
make_version() {
  local src=$1 version=$2
  mkdir -p "$src/jars" "$src/数据" "$src/jre7/bin"
  cp "$stand_in" "$src/$product.exe"
  cp "$stand_in" "$src/${product}服务器.exe"
  printf 'common %s' "$version" > "$src/jars/common.jar"
  printf '说明 %s' "$version" > "$src/数据/说明.txt"
  head -c 40000000 /dev/urandom | base64 > "$src/jre7/lib.bin"
}
make_version "$work/v1" 1.0
printf 'old' > "$work/v1/jars/old.jar"
make_version "$work/v2" 2.0
printf 'new' > "$work/v2/jars/new.jar"
pack() {
  "$wine_run" "$mkinstaller" -q --product-name "$product" --publisher 某某科技 --licence-url http://licence/ \
    --no-start-server --product-version "$2" --level 1 --stub "Z:$stub" -o "Z:$work/setup-$2.exe" "Z:$1"
}
pack "$work/v1" 1.0
pack "$work/v2" 2.0
install() { run "$work/setup-$1.exe" /S /NOLAUNCH /LOG="Z:$work/install.log" "/D=Z:$shop"; }

# 1. Version 1, then the product's own data file beside it.
install 1.0
[ "$code" -eq 0 ] || fail "first install: exit $code"
same_tree "$work/v1" "$installed" || fail "version 1 is not installed whole"
grep -q "^file	[0-9]*	[0-9a-f]*	jars\\\\old.jar$" "$installed/install-record.txt" || fail "the record lacks old.jar"
printf 'the shop data' > "$installed/数据/mine.db"
[ "$(regvalue DisplayVersion)" = "1.0" ] || fail "entry version $(regvalue DisplayVersion)"
[ "$(regvalue QuietUninstallString)" = "\"Z:${installed//\//\\}\\Uninstaller.exe\" /S" ] ||
  fail "QuietUninstallString $(regvalue QuietUninstallString)"
cp -a "$installed" "$work/v1-installed"

# 2. A file held open without sharing: refused before anything changes, the entry as it was.
start_waiting "$stand_in" hold "Z:$installed/jars/common.jar"
install 2.0
[ "$code" -eq 6 ] || fail "held file: exit $code"
stop_waiting
diff -r "$work/v1-installed" "$installed" || fail "the refused upgrade changed the tree"
[ "$(regvalue DisplayVersion)" = "1.0" ] || fail "the refused upgrade changed the entry"
grep -q "held open by another program: .*jars\\\\common.jar" "$work/install.log" || fail "the log does not name the held file"
ls "$shop" | grep -q '~' && fail "the refused upgrade left a folder beside the product"

# 3. Upgrades killed at several moments, the way a power cut or a fleet tool's time-out ends them
# (SIGKILL, no clean-up of ours runs): once the staging folder has appeared, after a pause. Each
# leaves one whole version; the next run finishes.
# kill_during SETUP FOLDER DELAY: starts the silent install into FOLDER, waits until its staging
# folder exists, sleeps DELAY and kills it; $killed tells whether it was still running then.
kill_during() {
  local setup=$1 folder=$2 delay=$3
  "$wine_run" "$setup" /S /NOLAUNCH "/D=Z:$folder" > /dev/null 2>&1 &
  local launcher=$!
  for _ in $(seq 1000); do [ -e "$folder/$product.~new" ] && break; sleep 0.01; done
  sleep "$delay"
  killed=no
  pkill -9 -f "$setup" && killed=yes
  wait "$launcher" 2>/dev/null || true
}
kills=0
for delay in 0 0.1 0.25 0.5; do
  kill_during "$work/setup-2.0.exe" "$shop" "$delay"
  [ "$killed" = yes ] && kills=$((kills + 1))
  if [ -d "$installed" ]; then
    same_tree "$work/v1" "$installed" || same_tree "$work/v2" "$installed" ||
      fail "killed after ${delay}s: the product folder is neither version"
  else
    # Only between the two renames: the earlier version is whole beside it.
    same_tree "$work/v1" "$installed.~old" || fail "killed after ${delay}s: no whole version"
  fi
  [ -n "$(regvalue DisplayVersion)" ] || fail "killed after ${delay}s: the entry is gone"
  install 2.0
  [ "$code" -eq 0 ] || fail "the run after a kill: exit $code"
  same_tree "$work/v2" "$installed" || fail "the run after a kill did not finish version 2"
  [ "$(cat "$installed/数据/mine.db")" = "the shop data" ] || fail "the product's own file was lost after a kill"
  # Back to version 1 for the next kill.
  install 1.0
  [ "$code" -eq 0 ] || fail "downgrade: exit $code"
done
[ "$kills" -gt 0 ] || fail "no upgrade was still running when it was killed"
echo "upgrade killed $kills times"

# 4. The upgrade: the dropped file goes, the product's own file stays, the entry names 2.0.
install 2.0
[ "$code" -eq 0 ] || fail "upgrade: exit $code"
same_tree "$work/v2" "$installed" || fail "version 2 is not installed whole"
[ -e "$installed/jars/old.jar" ] && fail "the dropped old.jar stayed"
[ "$(cat "$installed/数据/mine.db")" = "the shop data" ] || fail "the product's own file was not kept"
[ "$(regvalue DisplayVersion)" = "2.0" ] || fail "entry version after the upgrade: $(regvalue DisplayVersion)"
ls "$shop" | grep -q '~' && fail "the upgrade left a folder beside the product"

# 5. Two installers of the product at once: the second refuses with its own code, the tree is whole.
"$wine_run" "$work/setup-1.0.exe" /S /NOLAUNCH "/D=Z:$shop" > /dev/null 2>&1 & first=$!
sleep 0.4
run "$work/setup-2.0.exe" /S /NOLAUNCH "/D=Z:$shop"
set +e; wait "$first"; first_code=$?; set -e
[ "$first_code" -eq 0 ] || fail "the first of two installers: exit $first_code"
[ "$code" -eq 7 ] || [ "$code" -eq 0 ] || fail "the second of two installers: exit $code"
same_tree "$work/v1" "$installed" || same_tree "$work/v2" "$installed" || fail "two installers left a mix"
echo "second of two installers: exit $code"

# 6. A first installation killed part-way: nothing looks installed, the next run completes it.
fresh="$work/Fresh"
kill_during "$work/setup-2.0.exe" "$fresh" 0.1
if [ -d "$fresh/$product" ]; then same_tree "$work/v2" "$fresh/$product" || fail "a killed first install looks installed"; fi
run "$work/setup-2.0.exe" /S /NOLAUNCH "/D=Z:$fresh"
[ "$code" -eq 0 ] || fail "the run after a killed first install: exit $code"
same_tree "$work/v2" "$fresh/$product" || fail "the run after a killed first install did not complete it"
ls "$fresh" | grep -q '~' && fail "a staging folder stayed"
rm -rf "$fresh"
install 2.0 # the entry names the shop's installation again

# 7. The uninstaller: refuses while the client runs, then removes exactly what was installed.
cp "$installed/Uninstaller.exe" "$work/Uninstaller.exe"
start_waiting "$installed/$product.exe" wait
run "$installed/Uninstaller.exe" /S /LOG="Z:$work/uninstall.log"
[ "$code" -eq 3 ] || fail "uninstall with the client running: exit $code"
stop_waiting
same_tree "$work/v2" "$installed" || fail "the refused uninstall removed something"
run "$installed/Uninstaller.exe" /S /BOGUS
[ "$code" -eq 1 ] || fail "uninstaller's bad switch: exit $code"
run "$installed/Uninstaller.exe" /S /LOG="Z:$work/uninstall.log"
[ "$code" -eq 0 ] || fail "uninstall: exit $code"
for _ in $(seq 100); do [ -e "$installed/Uninstaller.exe" ] || break; sleep 0.1; done
[ -e "$installed/Uninstaller.exe" ] && fail "the uninstaller did not remove itself"
remaining=$(cd "$installed" && find . | sort | tr '\n' ' ')
[ "$remaining" = ". ./数据 ./数据/mine.db " ] || fail "after uninstalling: $remaining"
[ -n "$(regvalue DisplayName)" ] && fail "the uninstall entry stayed"
for link in "$HOME/Desktop/$product.lnk" "$startmenu"; do [ -e "$link" ] && fail "$link stayed"; done
grep -q "result: removed, exit code 0" "$work/uninstall.log" || fail "no result in the uninstaller's log"

# 8. An uninstaller without a readable record removes nothing.
mkdir -p "$work/Broken"
cp "$work/Uninstaller.exe" "$work/Broken/"
printf 'pos-install-record\t1\nproduct\tx\n' > "$work/Broken/install-record.txt"
printf 'keep' > "$work/Broken/keep.txt"
run "$work/Broken/Uninstaller.exe" /S
[ "$code" -eq 8 ] || fail "uninstaller without a record: exit $code"
[ -f "$work/Broken/keep.txt" ] || fail "an uninstaller without a record removed something"
# 9. A package larger than the least 180 MB on a 200 MB volume (a tmpfs behind the drive letter U:):
# refused before anything is written, with what it needs.
mkdir -p "$work/small" "$work/large/jre7"
drive="$WINEPREFIX/dosdevices/u:"
if mount -t tmpfs -o size=200m tmpfs "$work/small" 2>/dev/null; then
  head -c 230000000 /dev/zero > "$work/large/jre7/modules"
  "$wine_run" "$mkinstaller" -q --product-name "$product" --level 1 --stub "Z:$stub" -o "Z:$work/large.exe" "Z:$work/large"
  ln -sfn "$work/small" "$drive"
  run "$work/large.exe" /S /LOG="Z:$work/large.log" /D=U:\\Shop
  rm -f "$drive"
  ls -A "$work/small" | grep -q . && { umount "$work/small"; fail "wrote to the small volume"; }
  umount "$work/small"
  [ "$code" -eq 4 ] || fail "large package on a small volume: exit $code"
  grep -q "failure: 所选磁盘空间不足,磁盘可用空间为[0-9]*M,安装所需最少空间为22[0-9]M" "$work/large.log" ||
    fail "the refusal does not give what the package needs: $(grep failure "$work/large.log")"
else
  echo "skipped the small volume: tmpfs cannot be mounted here"
fi
echo "upgrades and uninstalling under Wine: ok"
