#!/usr/bin/env bash
# The real installer as a deployment tool runs it, with faults on the line: a bad switch before /S
# ends at once with 1 and no box, a relative /D= is refused, a log in a missing folder is created,
# and a folder on a drive that is not there ends with 5 and its own message in the log.
#
#   command_line_faults_end_without_a_box.sh MKINSTALLER.exe INSTALLER.exe DEMO_BUILD_FOLDER ARTIFACT_FOLDER
set -uo pipefail
mkinstaller=$1 stub=$2 demo=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_scenario "收银命令$$" "e2e-cmdline-$$"
e2e_make_product "$work/product" "$demo" "$product"
e2e_pack "$mkinstaller" "$stub" "$work/setup.exe" "$work/product" "$product" --flags 0

# run SECONDS ARGUMENTS...: the installer's exit code in $code ("hung" when it did not end).
run() {
  local limit=$1
  shift
  timeout "$limit" wine "$work/setup.exe" "$@" >/dev/null 2>&1
  code=$?
  [ "$code" -eq 124 ] && code=hung
}

for line in "/X /S /D=C:\\sw" "/ROLE=bogus /S" "/S /ROLE=bogus /X" "/NOLAUNCH /Y /S /D=C:\\sw"; do
  # shellcheck disable=SC2086 # the switches are separate arguments, as a tool passes them
  run 60 $line
  [ "$code" = 1 ] || e2e_fail "'$line' gave $code, not 1 without a box"
done
for folder in '.\rel' '..\rel' 'rel' '\rel' 'C:rel'; do
  run 60 /S "/D=$folder"
  [ "$code" = 1 ] || e2e_fail "the relative folder $folder gave $code"
done
[ -e "$(e2e_drive_c)/rel" ] && e2e_fail "something was installed for a relative folder"

log_folder="$(e2e_drive_c)/$folder_name/logs/till 3"
run 60 /S "/LOG=C:\\$folder_name\\logs\\till 3\\setup.log" "/D=Q:\\Shop"
[ "$code" = 5 ] || e2e_fail "a missing drive gave $code, not 5"
[ -f "$log_folder/setup.log" ] || e2e_fail "the log's folder was not created"
cp "$log_folder/setup.log" "$artifacts/setup.log"
grep -q "failure: 磁盘Q:\\\\不存在,请插入磁盘或重新选择安装路径$" "$log_folder/setup.log" ||
  e2e_fail "no drive message in the log"
grep -q "result: the folder's drive is missing, exit code 5$" "$log_folder/setup.log" || e2e_fail "no result line"
echo "e2e: faults on the command line end at once, relative folders are refused, a missing drive is told"
