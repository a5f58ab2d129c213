# Helpers of the end-to-end runs (sourced): a private virtual screen with a window manager, a
# package made from the demo programs, the installer started under Wine, and input by xdotool at
# positions inside the installer's 600x400 window. Used by the tests in this folder and by
# scripts/run.
#
# The scenarios name their products with their process id: runs from other build folders on the
# same Wine server then never share a program name (the running-program check, taskkill), a
# registry key or a shortcut.
#
# Positions are those of the skin (window coordinates), so a change of test.xml that moves a
# control must move them too.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_root=$(cd "$e2e_here/../.." && pwd)
source "$e2e_root/scripts/wine-env.sh"
export LC_ALL=zh_CN.UTF-8

# The controls, at their centres.
declare -A E2E_AT=(
  [close]="566 26"
  [hide]="524 26"
  [subCheckText]="363 247"
  [mainCheckText]="214 247"
  [pathEdit]="270 290"
  [changeInstallPath]="554 290"
  [licenceCheck]="28 368"
  [licenceLink]="160 370"
  [install]="500 360"
)

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }
e2e_fail() {
  printf 'e2e FAILED: %s\n' "$*" >&2
  exit 1
}

# Starts Xvfb on a free display and openbox on it; both end with e2e_stop_display.
e2e_start_display() {
  local n
  for n in $(seq 210 260); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      E2E_XVFB=$!
      export DISPLAY=":$n"
      break
    fi
  done
  [ -n "${E2E_XVFB:-}" ] || e2e_fail "no free display"
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.05
  done
  openbox --sm-disable >/dev/null 2>&1 &
  E2E_OPENBOX=$!
  sleep 0.3
}

e2e_stop_display() {
  [ -n "${E2E_OPENBOX:-}" ] && kill "$E2E_OPENBOX" 2>/dev/null
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null
  return 0
}

# e2e_make_product FOLDER DEMO_FOLDER PRODUCT: the demo programs under the names a package for
# PRODUCT expects (client PRODUCT.exe, server PRODUCT服务器.exe), the Java launcher, the
# uninstaller, a server archive and some data.
e2e_make_product() {
  local folder=$1 demo=$2 product=$3
  mkdir -p "$folder/jre7/bin" "$folder/jars" "$folder/数据"
  cp "$demo/demo_client.exe" "$folder/$product.exe"
  cp "$demo/demo_server.exe" "$folder/${product}服务器.exe"
  cp "$demo/demo_javaw.exe" "$folder/jre7/bin/javaw.exe"
  cp "$demo/demo_uninstall.exe" "$folder/Uninstall.exe"
  head -c 200000 /dev/zero | tr '\0' 'S' > "$folder/jars/RkServer_1.0.jar"
  head -c 100000 /dev/zero | tr '\0' 'C' > "$folder/jars/RkClient_1.0.jar"
  printf '今日营业额 100.50\r\n' > "$folder/数据/journal.txt"
}

# e2e_pack MKINSTALLER STUB OUTPUT PRODUCT_FOLDER PRODUCT [more mkinstaller options]
e2e_pack() {
  local mkinstaller=$1 stub=$2 output=$3 folder=$4 product=$5
  shift 5
  wine "$mkinstaller" --quiet --product-name "$product" --publisher 示例科技 \
    --stub "Z:$stub" -o "Z:$output" "$@" "Z:$folder" || e2e_fail "mkinstaller"
}

# e2e_start_installer SETUP CAPTION [ARGUMENTS...]: starts it in the background (E2E_PID) and waits for its window
# (E2E_WINDOW) and its first paint.
e2e_start_installer() {
  local setup=$1 caption=$2
  shift 2 # the rest: the installer's own arguments
  E2E_CAPTION=$caption
  wine "$setup" "$@" &
  E2E_PID=$!
  E2E_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name "^${caption}\$" | head -n 1) ||
    e2e_fail "no window named $caption"
  [ -n "$E2E_WINDOW" ] || e2e_fail "no window named $caption"
  sleep 0.7
}

# The window's position and size: E2E_X E2E_Y E2E_W E2E_H.
e2e_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW" | sed 's/^/E2E_/')"
  E2E_W=$E2E_WIDTH E2E_H=$E2E_HEIGHT
}

# e2e_click NAME: a left click at the control's centre.
e2e_click() {
  local at=(${E2E_AT[$1]})
  e2e_geometry
  xdotool mousemove $((E2E_X + at[0])) $((E2E_Y + at[1])) sleep 0.15 click 1 sleep 0.3
}

# e2e_type_folder TEXT: replaces the path edit's text by typing. The click creates the edit's
# native window and gives it the focus. Other Wine programs of the same server (tests running
# beside this one) can take the activation meanwhile and swallow keys, so the edit's text is read
# back (with the helper named by E2E_EDIT_TEXT) and the typing tried again; after four failures the
# text is put into the edit directly, as typing would have left it.
e2e_type_folder() {
  local attempt typed
  for attempt in 1 2 3 4; do
    e2e_open_path_edit || continue
    xdotool key --delay 60 End shift+Home BackSpace sleep 0.2 type --delay 30 "$1"
    sleep 0.3
    typed=$(e2e_edit_text)
    [ "$typed" = "$1" ] && return 0
    e2e_log "the path edit holds '$typed' after typing '$1' (attempt $attempt)"
  done
  wine "$E2E_EDIT_TEXT" "$E2E_CAPTION" "$1" >/dev/null 2>&1 || e2e_fail "cannot put text into the path edit"
}

# e2e_open_path_edit: clicks the path edit until its native window exists (up to five clicks).
e2e_open_path_edit() {
  local click
  for click in 1 2 3 4 5; do
    timeout 10 xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null
    e2e_click pathEdit
    for _ in 1 2 3 4 5 6 7 8; do
      wine "$E2E_EDIT_TEXT" "$E2E_CAPTION" >/dev/null 2>&1 && return 0
      sleep 0.2
    done
  done
  return 1
}

# e2e_edit_text: the path edit's text as UTF-8, read from its native window.
e2e_edit_text() { wine "$E2E_EDIT_TEXT" "$E2E_CAPTION" 2>/dev/null | iconv -f gbk -t utf-8 | head -n 1 | tr -d '\r'; }

# e2e_edit_picture FILE: the path edit's part of the window.
e2e_edit_picture() {
  local shot
  shot=$(mktemp --suffix=.png)
  e2e_screenshot "$shot"
  convert "$shot" -crop 500x36+25+273 +repage "$1"
  rm -f "$shot"
}

# e2e_screenshot FILE: the installer window as a PNG. A grab of a window that is being redrawn
# has been seen to hang for minutes on a loaded machine: each try gets ten seconds.
e2e_screenshot() {
  timeout 10 import -window "$E2E_WINDOW" "$1" 2>/dev/null || timeout 10 import -window root "$1"
}

# e2e_pixel FILE X Y: the colour of one pixel as "R,G,B".
e2e_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# e2e_wait_exit SECONDS: waits for the installer process; E2E_EXIT is its exit code, or
# "running" when it has not ended in time.
e2e_wait_exit() {
  local limit=$1
  E2E_EXIT=running
  for _ in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$E2E_PID" 2>/dev/null; then
      wait "$E2E_PID"
      E2E_EXIT=$?
      return 0
    fi
    sleep 0.1
  done
}

# e2e_wait_box CAPTION: waits (up to 20 s) for a second visible window of that caption beside
# E2E_WINDOW, a message box over it; its id in E2E_BOX, empty when none came.
e2e_wait_box() {
  E2E_BOX=""
  for _ in $(seq 1 200); do
    E2E_BOX=$(xdotool search --onlyvisible --name "^$1\$" | grep -v "^$E2E_WINDOW\$" | head -n 1)
    [ -n "$E2E_BOX" ] && return 0
    sleep 0.1
  done
}

# e2e_close_program NAME.exe
e2e_close_program() { wine taskkill /F /IM "$1" >/dev/null 2>&1 || true; }

# e2e_reg_value KEY VALUE: a value of the local machine's 32-bit view, as UTF-8 ("" when missing).
e2e_reg_value() {
  wine reg query "HKLM\\SOFTWARE\\Wow6432Node\\$1" /v "$2" 2>/dev/null | iconv -f gbk -t utf-8 |
    tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

e2e_reg_delete() { wine reg delete "HKLM\\SOFTWARE\\Wow6432Node\\$1" /f >/dev/null 2>&1 || true; }

# The prefix's C: drive as a Linux path.
e2e_drive_c() { printf '%s/drive_c' "$WINEPREFIX"; }

# e2e_scenario PRODUCT FOLDER_NAME: the names of an installing scenario — product, its uninstall
# key, the folder below C:\ it installs into (folder_name, installed), its start-menu folder —
# a scratch folder (work), the artifact folder, and a cleanup at exit that takes away whatever
# the scenario may have left: the installer, the started programs, the registry entry, the files,
# the shortcuts and the display. Expects `artifacts` to be set.
e2e_scenario() {
  product=$1 folder_name=$2
  key="Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
  installed="$(e2e_drive_c)/$folder_name/$product"
  start_menu="$(e2e_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
  work=$(mktemp -d)
  mkdir -p "$artifacts"
  trap e2e_end_scenario EXIT
}

e2e_end_scenario() {
  if [ -n "${E2E_PID:-}" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill "$E2E_PID" 2>/dev/null
    wine taskkill /F /IM setup.exe >/dev/null 2>&1
  fi
  e2e_close_program "$product.exe"
  e2e_close_program "${product}服务器.exe"
  e2e_reg_delete "$key"
  rm -rf "$(e2e_drive_c)/$folder_name" "$(e2e_drive_c)/Program Files (x86)/$product" "$start_menu" \
    "$HOME/Desktop/$product.lnk" "$HOME/Desktop/${product}服务器.lnk"
  rm -rf "$work"
  e2e_stop_display
}
