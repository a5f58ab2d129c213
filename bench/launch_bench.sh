#!/usr/bin/env bash
# Benchmark of the installer's start under Wine (not a test; ctest never runs it).
#
#   bash bench/launch_bench.sh [RUNS] [INSTALLER...]
#
# Measures, RUNS times each (default 15), alternating so that load on the machine weighs on all:
#   - the time from starting the installer (default build/bench-windows/demo-setup.exe, built if
#     missing) until its window "收银系统" is visible, found by polling xdotool every 10 ms;
#   - the time a no-op Windows program (built once with MinGW) takes to run to completion.
# It prints the medians and each installer's difference to the no-op, which is its own start-up
# cost. Several installers (a build before and after a change, say) are launched in turn in each
# round, so that they are compared under the same load.
# Needs a display: DISPLAY must name a running X server (an Xvfb of your own).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-15}
work=${BENCH_WORK:-$root/build/bench}
windows=${BENCH_WINDOWS_BUILD:-build/bench-windows}
shift $(($# > 0 ? 1 : 0))
installers=("$@")
[ ${#installers[@]} -gt 0 ] || installers=("$windows/demo-setup.exe")
title='^收银系统$'
mkdir -p "$work"
: "${DISPLAY:?set DISPLAY to a running X server}"
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 1; }

if [ ! -f "${installers[0]}" ]; then
  cmake --preset windows -B "$windows" >/dev/null
  cmake --build "$windows" -j8 --target demo_setup >/dev/null
fi
noop="$work/noop.exe"
if [ ! -f "$noop" ]; then
  printf 'int main(void) { return 0; }\n' > "$work/noop.c"
  x86_64-w64-mingw32-gcc -s -O2 -o "$noop" "$work/noop.c"
fi

bash scripts/wine-prefix prepare >/dev/null
source scripts/wine-env.sh

now() { date +%s.%N; }
visible() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
# Only the installer this script started is ended, by its process id: the one Wine's launcher got,
# and the one owning the window on this display (Wine may hand the program to a process of its own).
stop_installer() {
  local pids
  pids=$(xdotool search --onlyvisible --name "$title" getwindowpid 2>/dev/null || true)
  kill $pids "$@" 2>/dev/null || true
  while visible; do sleep 0.02; done
  wait 2>/dev/null || true
}

if visible; then echo "an installer window is already open on $DISPLAY" >&2; exit 1; fi
wine "$noop" >/dev/null 2>&1  # the first run warms Wine's own files
noops=()
declare -A launch
for ((i = 0; i < runs; i++)); do
  start=$(now)
  wine "$noop" >/dev/null 2>&1
  noops+=("$(echo "$(now) - $start" | bc)")

  for ((k = 0; k < ${#installers[@]}; k++)); do
  installer=${installers[k]}
  start=$(now)
  wine "$installer" >/dev/null 2>&1 &
  pid=$!
  deadline=$((SECONDS + 20))
  until visible; do
    ((SECONDS < deadline)) || { echo "the window did not appear" >&2; stop_installer "$pid"; exit 1; }
    sleep 0.01
  done
  launch[$k]+="$(echo "$(now) - $start" | bc) "
  stop_installer "$pid"
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
range() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{ printf "%.3f-%.3f", $1, $2 }'; }
n=$(median "${noops[@]}")
printf 'no-op program   median %.3f s (%s) over %d runs\n' "$n" "$(range "${noops[@]}")" "$runs"
for ((k = 0; k < ${#installers[@]}; k++)); do
  read -ra times <<< "${launch[$k]}"
  w=$(median "${times[@]}")
  printf '%s\n  window visible  median %.3f s (%s)\n' "${installers[k]}" "$w" "$(range "${times[@]}")"
  awk -v w="$w" -v n="$n" 'BEGIN { printf "  difference      %.3f s\n", w - n }'
done
